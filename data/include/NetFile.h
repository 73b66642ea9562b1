// The network file: an INI text with the section "NEURON NETWORK" that holds the shape, every
// weight, bias, change and output, and the data source the network was trained on; after the
// neurons the network's SampleCount as "SampleCount", only while above 0 (a file without it
// loads a count of 0).
// SaveToIni and LoadFromIni read and write the file; the text functions are their in-memory halves.
#pragma once

#include "Cancel.h"
#include "DataSource.h"
#include "Experiment.h"
#include "Nilo.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The largest network file that the largest network the engine builds could need. Each weight
// is stored twice (weight and change), as at most 17 characters ("-1.234567891e-308") and a
// comma. Each neuron has three lines of at most 32 characters of key
// ("Neuron999999-999999_DeltaWeight"), "=", a number of 17 and CR LF, and brings at most one
// "NeuronBias" line (24); each layer at most 12 characters of "Network" value ("-2147483648-").
// A megabyte more holds the header and what else the user keeps in the file. About 913 MB.
constexpr uint64_t MaxNetworkFileSize =
    uint64_t(NILO_NETWORK::MaxWeights) * 2 * 18 +
    uint64_t(NILO_NETWORK::MaxNeurons) * (3 * (32 + 1 + 17 + 2) + 24) +
    uint64_t(NILO_NETWORK::MaxLayers) * 12 + (1ull << 20);

// What the user is told when SaveToIni gives -2 (Windows-1250).
inline constexpr const char *NotFiniteSaveMessage =
    "S\xED\x9D obsahuje neplatn\xE1 \xE8\xEDsla (nan, inf) a nelze ji ulo\x9Eit.";

// Writes the network's keys into the "NEURON NETWORK" section of the file (following symbolic
// links to the real file, keeping its links, owner, group, mode, ACL, extended attributes and
// every other byte), the careful way of ReplaceFile (SafeFile.h).
// Returns 0; -1 when the file could not be written, or is no regular file, or cannot be edited
// line by line (NUL bytes, UTF-16), or the name or type text cannot stand in it (see
// CanStandInNetworkFile); -2 when the network holds a number that is not finite
// (nan, inf), which the file could not give back. The old file is unchanged on failure.
// The experiment's settings and the network's learning rate and momentum are stored as the keys
// "LearningRate", "Momentum", "TestShare", "GoalError", "Seed", "ValidationShare" and
// "MaxFails" after "Network", each only
// when it differs from its default, in the shortest text that reads back as exactly its value
// (SettingText): a network saved with the defaults gives the file it always gave. Keys of the
// program's own that the network has not (a larger network's neurons, a setting back at its
// default) are removed from the section; every other line stays.
int SaveToIni(const NILO_NETWORK &net, const std::string &fileName, const std::string &name,
              const std::string &type, const EXPERIMENT &experiment = {});

// What a load found.
enum class LOAD_STATUS {
  Loaded,       // the network was replaced by the file's
  CannotOpen,   // no regular file, or unreadable
  FileTooLarge, // larger than MaxNetworkFileSize
  NoNetwork,    // no section "NEURON NETWORK", or no "Network" value that builds a neuron
  TooLarge,     // the "Network" value is too large to build
  Cancelled,    // the cancel flag was set while the file was read or parsed
};
struct LOAD_RESULT {
  LOAD_STATUS Status = LOAD_STATUS::Loaded;
  int IncompleteNeurons = 0; // neurons of layers 1 and up whose weight lists are missing or short
  // Neurons the shape lacks whose keys the file holds (a neuron's keys that stand together count
  // once), and neurons whose lists hold more entries than they have: none of them is read.
  int SurplusNeurons = 0;
  // The key and value of each setting that its box would refuse (ReadExperiment's rules, the
  // seed's SeedIn); the setting has its default.
  std::vector<std::pair<std::string, std::string>> RefusedSettings;
  EXPERIMENT Experiment; // the stored settings; the defaults for the keys the file lacks
};
// What the user is told after a load that found `incompleteNeurons` (> 0) such neurons: the
// entries their lists lack read as 0 (Windows-1250, naming `fileName`).
std::string IncompleteNetworkText(const std::string &fileName, int incompleteNeurons);
// What the user is told after a load of a network of `shape` that found `surplusNeurons` (> 0).
std::string SurplusNetworkText(const std::string &fileName, const std::string &shape,
                               int surplusNeurons);
// What the user is told of a refused setting: the key and its value, that the default is used,
// and the box's rule.
std::string RefusedSettingText(const std::string &fileName, const std::string &key,
                               const std::string &value);
// Every one of these texts a load found, one a line; empty when there is none.
std::string LoadWarningText(const std::string &fileName, const std::string &shape,
                            const LOAD_RESULT &result);

// Rebuilds `net` from the file and hands back its "Name", "Type" and "Network" values; the
// network's learning rate and momentum are the stored ones or the defaults. True when
// it loaded; otherwise `net` and the three texts are unchanged. `result`, when given, says what
// was found. Never blocks on a FIFO or device: only regular files are read. A save under way
// (SaveToIni in any process) is waited for, so that the network is the whole of one version.
// Keeps nothing of the file but the text and what it reads into the network. `cancel` is read
// while the file is read and while its keys and neurons are parsed.
bool LoadFromIni(NILO_NETWORK &net, const std::string &fileName, std::string &name,
                 std::string &type, std::string &shape, LOAD_RESULT *result = nullptr,
                 const CANCEL *cancel = nullptr);
// What the user is told when a load failed with `status` (Windows-1250, naming `fileName`).
std::string LoadFailureText(LOAD_STATUS status, const std::string &fileName);

// The text of `existing` (the old file's bytes, empty for a new file) with the network's keys
// written into its "NEURON NETWORK" section: lines of keys already present are replaced where
// they stand, new keys go to the end of the section (a new section at the end of the text), every
// other byte is kept. Written lines end in CR LF. False when `existing` cannot be edited line by
// line: it holds NUL bytes or is UTF-16.
bool NetworkFileText(const NILO_NETWORK &net, const std::string &existing, const std::string &name,
                     const std::string &type, std::string &text, const EXPERIMENT &experiment = {});

// LoadFromIni on the text of a network file.
bool LoadNetworkFromText(NILO_NETWORK &net, const std::string &text, std::string &name,
                         std::string &type, std::string &shape, LOAD_RESULT *result = nullptr,
                         const CANCEL *cancel = nullptr);

// True when every number that the file stores of the network (outputs, weights, biases and
// their changes) is finite.
bool NetworkIsFinite(const NILO_NETWORK &net);

// `fileName` with the part from the last "." of its last path component replaced by `ext`
// (which brings its own dot, e.g. ".ini"); a name without such a dot gets `ext` appended.
std::string ChangeFileExt(const std::string &fileName, const std::string &ext);

// Whether `fileName` names a file and not only its folder: its last path component is not empty,
// not ".." and has more than an extension (not ".", ".ini"), which ChangeFileExt would make of a
// folder's name ("folder/" gives "folder/.ini").
bool NamesAFile(const std::string &fileName);
// What the user is told of a name that NamesAFile refuses (Windows-1250, naming it).
std::string NoFileNameText(const std::string &fileName);

// The "Name" value of a network file: the program's title, then the data source's formula and
// its X from, to and step, as ";"-separated fields.
std::string NetworkNameText(const DATA_SOURCE &source);
// The data source stored in a "Name" value: formula, X from, to and step (fields 1..4).
DATA_SOURCE DataSourceFromName(const std::string &name);

// Whether a "Name" or "Type" text can be stored in a line of the file and read back: no line
// break and no NUL.
bool CanStandInNetworkFile(const std::string &text);

// The folder in which to look for the data file of a loaded network: when `source` names one
// (a relative name, turned into the name to open by `fileSystemName` when given) that the
// current folder lacks but the folder of `networkFile` holds, that folder; otherwise the empty
// text.
std::string DataFolderBesideNetworkFile(const DATA_SOURCE &source, const std::string &networkFile,
                                        const FILE_NAMER &fileSystemName = {});

// The name under which a network file at `networkFile` stores the data file `dataFile` (both
// file-system names; a relative name counts from the current folder): an absolute name as it
// is, a relative one relative to the network file's folder, so that the network finds its data
// from any current folder (the bare name when the data file is beside it); absolute when no
// relative path leads there.
std::string DataPathForNetworkFile(const std::string &dataFile, const std::string &networkFile);
