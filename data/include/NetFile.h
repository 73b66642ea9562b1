// The network file: an INI text with the section "NEURON NETWORK" that holds the shape, every
// weight, bias, change and output, and the data source the network was trained on.
// SaveToIni and LoadFromIni read and write the file; the text functions are their in-memory halves.
#pragma once

#include <string>

class NILO_NETWORK;

// Writes the network's keys into the "NEURON NETWORK" section of the file. Returns 0, or -1 when
// the file could not be written (the old file is then unchanged).
int SaveToIni(const NILO_NETWORK &net, const std::string &fileName, const std::string &name,
              const std::string &type);
// Rebuilds `net` from the file and hands back its "Name", "Type" and "Network" values. Returns
// Build's result.
bool LoadFromIni(NILO_NETWORK &net, const std::string &fileName, std::string &name,
                 std::string &type, std::string &shape);

// The text of `existing` (the old file's bytes, empty for a new file) with the network's keys
// written into its "NEURON NETWORK" section: keys already present are replaced where they stand,
// new ones go to the end of the section, everything else is kept. CR LF line ends.
// False only when memory runs out.
bool NetworkFileText(const NILO_NETWORK &net, const std::string &existing, const std::string &name,
                     const std::string &type, std::string &text);

// Rebuilds `net` from the text of a network file and hands back its "Name", "Type" and "Network"
// values. Returns Build's result: false when the stored shape is too large (the network is then
// empty). A text without the section gives the empty network.
bool LoadNetworkFromText(NILO_NETWORK &net, const std::string &text, std::string &name,
                         std::string &type, std::string &shape);

// `fileName` with the part from the last "." of its last path component replaced by `ext`
// (which brings its own dot, e.g. ".ini"); a name without such a dot gets `ext` appended.
std::string ChangeFileExt(const std::string &fileName, const std::string &ext);

// The "Name" value of a network file: the program's title, then the data source's formula and
// its X from, to and step, as ";"-separated fields.
std::string NetworkNameText(const std::string &formula, const std::string &from,
                            const std::string &to, const std::string &step);
// The data source stored in a "Name" value: formula, X from, to and step (fields 1..4).
struct DATA_SOURCE {
  std::string Formula, From, To, Step;
};
DATA_SOURCE DataSourceFromName(const std::string &name);
