// The network file against files that are not what they seem: special and oversized files, loads
// that fail, truncated files, foreign content kept on save, links, owners, read-only folders,
// left-over temporaries, failed writes and networks that are not finite.
#include "FolderFlags.h"
#include "NetFile.h"
#include "NetFileBytes.h"
#include "Nilo.h"
#include "Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct stat Status(const fs::path &path)
{
  struct stat info {
  };
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info;
}

// The text that loads as this network, as a fresh file would hold it.
std::string FreshFile(const NILO_NETWORK &net)
{
  std::string text;
  EXPECT_TRUE(NetworkFileText(net, "", DefaultName, "", text));
  return text;
}

// What a network looks like from outside: its shape and every number the file stores.
std::string Fingerprint(const NILO_NETWORK &net)
{
  return net.Shape + "\n" + FreshFile(net);
}

class NetFileSafetyTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string pattern = (fs::temp_directory_path() / "netfile_safety_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
  }
  void TearDown() override
  {
    SetImmutable(Folder, false);
    fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(Folder);
  }

  std::vector<std::string> Entries(const fs::path &folder) const
  {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Entries() const { return Entries(Folder); }

  fs::path Folder;
};

// ---- Loading ----

TEST_F(NetFileSafetyTest, SpecialAndOversizedFilesAreRefusedAtOnce)
{
  const fs::path fifo = Folder / "fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(Folder / "folder.ini");
  // One byte more than the largest network could need; sparse, so it costs no disk.
  const fs::path huge = Folder / "huge.ini";
  WriteBytes(huge, "[NEURON NETWORK]\r\nNetwork=1-2-1\r\n");
  fs::resize_file(huge, MaxNetworkFileSize + 1);

  for (const fs::path &path : {fifo, fs::path("/dev/zero"), fs::path("/dev/urandom"),
                               Folder / "folder.ini", Folder / "missing.ini", huge}) {
    SCOPED_TRACE(path.string());
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-3-1"));
    const std::string before = Fingerprint(net);
    std::string name = "n", type = "t", shape = "s";
    LOAD_RESULT result;
    auto load = std::async(std::launch::async, [&] {
      return LoadFromIni(net, path.string(), name, type, shape, &result);
    });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Blocked in open: a writer that comes and goes lets it go on.
      close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
      load.wait();
      FAIL() << "the load blocked";
    }
    EXPECT_FALSE(load.get());
    // A file too large opens: the user is told what is wrong with it.
    EXPECT_EQ(result.Status, path == huge ? LOAD_STATUS::FileTooLarge : LOAD_STATUS::CannotOpen);
    EXPECT_EQ(Fingerprint(net), before);
    EXPECT_EQ(name + type + shape, "nts");
  }
  EXPECT_EQ(LoadFailureText(LOAD_STATUS::FileTooLarge, "huge.ini"),
            "Soubor 'huge.ini' je p\xF8\xEDli\x9A velk\xFD: soubor s\xEDt\xEC m\xE1 nejv\xFD\x9A"
            "e " +
                std::to_string(MaxNetworkFileSize) + " bajt\xF9.");
}

TEST_F(NetFileSafetyTest, FileWithoutANetworkChangesNothing)
{
  struct Case {
    const char *text;
    LOAD_STATUS status;
  };
  const Case cases[] = {
      {"", LOAD_STATUS::NoNetwork},
      {"\x89PNG\r\n\x1a\n\x00\x00 garbage", LOAD_STATUS::NoNetwork},
      {"[Other]\r\nName=x\r\nNetwork=1-8-1\r\n", LOAD_STATUS::NoNetwork},
      {"[NEURON NETWORK]\r\nName=x\r\n", LOAD_STATUS::NoNetwork},
      {"[NEURON NETWORK]\r\nNetwork=\r\n", LOAD_STATUS::NoNetwork},
      {"[NEURON NETWORK]\r\nNetwork=x\r\n", LOAD_STATUS::NoNetwork},
      {"[NEURON NETWORK]\r\nNetwork=0-0\r\n", LOAD_STATUS::NoNetwork},
      {"[NEURON NETWORK]\r\nName=big\r\nNetwork=1-2000000000-2000000000-1\r\n",
       LOAD_STATUS::TooLarge},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path path = Folder / "net.ini";
    WriteBytes(path, c.text);
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-3-1"));
    net.Layers[1].Neurons[2].Bias = 0.125;
    const std::string before = Fingerprint(net);
    std::string name = "n", type = "t", shape = "s";
    LOAD_RESULT result;
    EXPECT_FALSE(LoadFromIni(net, path.string(), name, type, shape, &result));
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(Fingerprint(net), before);
    EXPECT_EQ(name + type + shape, "nts");
  }
}

TEST_F(NetFileSafetyTest, TruncatedFileLoadsAndCountsNeuronsWithMissingWeights)
{
  NILO_NETWORK saved;
  ASSERT_TRUE(saved.Build("1-8-1"));
  const std::string whole = FreshFile(saved);
  const auto cutAfter = [&](const std::string &marker) {
    const size_t at = whole.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return whole.substr(0, at + marker.size());
  };
  const struct {
    std::string text;
    int incomplete;
  } cases[] = {
      {whole, 0},
      {cutAfter("Network=1-8-1\r\n"), 9},         // every neuron of layers 1 and 2
      {cutAfter("Neuron1-3_Weight="), 4 + 1 + 1}, // 1-3 to 1-7 and the output
      {cutAfter("Neuron1-6_DeltaWeight=0,0\r\n"), 2},
      {whole.substr(0, whole.find("Neuron2-0_Weight=") + 20), 1}, // inside the output's weights
      {whole.substr(0, whole.size() - 6), 1},                     // inside its last changes
      {ReplaceAll(whole, "Neuron1-5_DeltaWeight=", "Neuron1-5_Other="), 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.substr(std::max<size_t>(c.text.size(), 40) - 40));
    WriteBytes(Folder / "cut.ini", c.text);
    NILO_NETWORK net;
    std::string name, type, shape;
    LOAD_RESULT result;
    EXPECT_TRUE(LoadFromIni(net, (Folder / "cut.ini").string(), name, type, shape, &result));
    EXPECT_EQ(result.Status, LOAD_STATUS::Loaded);
    EXPECT_EQ(result.IncompleteNeurons, c.incomplete);
    EXPECT_EQ(net.Shape, "1-8-1");
  }
}

TEST_F(NetFileSafetyTest, WeightsOfNeuronsTheShapeLacksAreCountedAndNotRead)
{
  NILO_NETWORK saved;
  ASSERT_TRUE(saved.Build("1-8-1"));
  const std::string whole = FreshFile(saved);
  const std::string output = "Neuron2-0_Weight=";
  const size_t outputAt = whole.find(output) + output.size();
  const struct {
    std::string text;
    int surplus, incomplete;
  } cases[] = {
      {whole, 0, 0},
      // 1-8-1's weights under a shape of 1-3-1: five hidden neurons, and the output's lists.
      {ReplaceAll(whole, "Network=1-8-1", "Network=1-3-1"), 5 + 1, 0},
      {ReplaceAll(whole, "Network=1-8-1", "Network=1-8-1-1"), 0, 1},
      {whole + "Neuron5-0=1\r\nNeuron5-0_Weight=1,2\r\nNeuron1-8_Weight=3\r\n", 2, 0},
      {whole.substr(0, outputAt) + "5," + whole.substr(outputAt), 1, 0},
      // Nothing after the bias but blanks and commas; a longer list given again in full.
      {ReplaceAll(whole, "\r\nNeuron2-0_DeltaWeight=0,0,0,0,0,0,0,0,0\r\n",
                  "\r\nNeuron2-0_DeltaWeight=0,0,0,0,0,0,0,0,0, ,\r\n"),
       0, 0},
      {whole + "Neuron2-0_DeltaWeight=0,0,0,0,0,0,0,0,0,0\r\nNeuron2-0_DeltaWeight=1,2,3,4,5,6,7,8,"
               "9\r\n",
       0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.substr(c.text.find("Network=")).substr(0, 24));
    WriteBytes(Folder / "shape.ini", c.text);
    NILO_NETWORK net;
    std::string name, type, shape;
    LOAD_RESULT result;
    ASSERT_TRUE(LoadFromIni(net, (Folder / "shape.ini").string(), name, type, shape, &result));
    EXPECT_EQ(result.SurplusNeurons, c.surplus);
    EXPECT_EQ(result.IncompleteNeurons, c.incomplete);
  }
  LOAD_RESULT result;
  result.SurplusNeurons = 6;
  EXPECT_EQ(LoadWarningText("n.ini", "1-3-1", result),
            "Soubor 'n.ini' obsahuje v\xE1hy nav\xED"
            "c, kter\xE9 s\xED\x9D tvaru 1-3-1 nem\xE1 (6 neuron\xF9); nebyly \xE8teny.");
  result.IncompleteNeurons = 1;
  result.SurplusNeurons = 2;
  result.RefusedSettings = {{"Momentum", "x"}};
  EXPECT_EQ(LoadWarningText("n.ini", "1-3-1", result),
            IncompleteNetworkText("n.ini", 1) + "\n" + SurplusNetworkText("n.ini", "1-3-1", 2) +
                "\n" + RefusedSettingText("n.ini", "Momentum", "x"));
  EXPECT_EQ(SurplusNetworkText("n.ini", "1-3-1", 2),
            "Soubor 'n.ini' obsahuje v\xE1hy nav\xED"
            "c, kter\xE9 s\xED\x9D tvaru 1-3-1 nem\xE1 (2 neurony); nebyly \xE8teny.");
}

// A file of ten million short keys the loader does not need: it keeps the text and the network,
// nothing per key. Measured in a child process of its own, which loads the file and ends.
TEST_F(NetFileSafetyTest, ManyShortKeysLoadWithinTwiceTheFileInMemory)
{
  const fs::path path = Folder / "keys.ini";
  {
    std::ofstream out(path, std::ios::binary);
    out << "[NEURON NETWORK]\r\nName=" << DefaultName << "\r\nNetwork=1-8-1\r\n";
    std::string block;
    for (int i = 0; i < 10'000'000;) {
      block.clear();
      for (int j = 0; j < 100'000; ++j, ++i) {
        block += 'k';
        block += std::to_string(i);
        block += "=1\r\n";
      }
      out << block;
    }
  }
  const auto fileSize = static_cast<long>(fs::file_size(path));
  ASSERT_GT(fileSize, 100'000'000);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NILO_NETWORK net;
    std::string name, type, shape;
    LOAD_RESULT result;
    const bool loaded = LoadFromIni(net, path.string(), name, type, shape, &result);
    _exit(loaded && shape == "1-8-1" && result.IncompleteNeurons == 9 ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const long peakBytes = usage.ru_maxrss * 1024;
  EXPECT_LT(peakBytes, 2 * fileSize) << peakBytes;
}

// ---- What a save keeps ----

TEST_F(NetFileSafetyTest, SaveKeepsEveryByteItDoesNotOwn)
{
  const std::string before = "; notes\r\n"
                             "[Other]\r\n"
                             "run = 7  \r\n"
                             "a line without an equals sign\r\n"
                             "key=value ; trailing comment\r\n"
                             "\r\n"
                             "[NEURON NETWORK]\r\n"
                             "Custom = keep  \r\n"
                             "  name = old\r\n"
                             "Network=9-9\r\n"
                             "\r\n"
                             "[Last]\n"
                             "z=26";
  const fs::path path = Folder / "net.ini";
  WriteBytes(path, before);
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  ASSERT_EQ(SaveToIni(net, path.string(), DefaultName, ""), 0);

  // The keys a new file would get after "Network", in their order.
  const std::string fresh = FreshFile(net);
  const std::string newKeys = fresh.substr(fresh.find("Type="));
  const std::string newKeysWithoutNetwork = ReplaceAll(newKeys, "Network=1-2-1\r\n", "");
  const size_t section = before.find("  name = old");
  const std::string expected = before.substr(0, section) + "name=" + DefaultName + "\r\n" +
                               "Network=1-2-1\r\n" + newKeysWithoutNetwork +
                               before.substr(before.find("\r\n[Last]"));
  EXPECT_EQ(ReadBytes(path), expected);

  NILO_NETWORK loaded;
  std::string name, type, shape;
  ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape));
  EXPECT_EQ(name, DefaultName);
  EXPECT_EQ(Fingerprint(loaded), Fingerprint(net));
}

TEST_F(NetFileSafetyTest, NewSectionGoesAfterTheOtherContent)
{
  const struct {
    std::string before, separator;
  } cases[] = {{"[Other]\r\na=1\r\n", "\r\n"}, {"[Other]\r\na=1", "\r\n\r\n"}, {"", ""}};
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.before);
    std::string text;
    ASSERT_TRUE(NetworkFileText(net, c.before, DefaultName, "", text));
    EXPECT_EQ(text, c.before + c.separator + FreshFile(net));
  }
}

TEST_F(NetFileSafetyTest, FileThatCannotBeEditedLineByLineIsRefusedUnchanged)
{
  using namespace std::string_literals;
  const std::string files[] = {
      "[NEURON NETWORK]\r\nName=x\r\n\0after the NUL\r\n"s,
      "\xFF\xFE[\0N\0E\0U\0R\0O\0N\0"s,
      "\xFE\xFF\0[\0N\0E\0U\0R\0O\0N"s,
  };
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  for (const std::string &file : files) {
    const fs::path path = Folder / "net.ini";
    WriteBytes(path, file);
    EXPECT_EQ(SaveToIni(net, path.string(), DefaultName, ""), -1);
    EXPECT_EQ(ReadBytes(path), file);
    EXPECT_EQ(Entries(), std::vector<std::string>{"net.ini"});
  }
}

// ---- How a save replaces the file ----

TEST_F(NetFileSafetyTest, SymbolicLinksAreFollowedToTheRealFile)
{
  fs::create_directory(Folder / "store");
  WriteBytes(Folder / "store" / "real.ini", "[Other]\r\na=1\r\n");
  fs::create_symlink("store/real.ini", Folder / "net.ini");
  fs::create_symlink("net.ini", Folder / "chain.ini");
  fs::create_symlink(Folder / "store" / "new.ini", Folder / "dangling.ini");

  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  ASSERT_EQ(SaveToIni(net, (Folder / "chain.ini").string(), DefaultName, ""), 0);
  EXPECT_TRUE(fs::is_symlink(Folder / "chain.ini"));
  EXPECT_TRUE(fs::is_symlink(Folder / "net.ini"));
  EXPECT_EQ(ReadBytes(Folder / "store" / "real.ini"), "[Other]\r\na=1\r\n\r\n" + FreshFile(net));

  ASSERT_EQ(SaveToIni(net, (Folder / "dangling.ini").string(), DefaultName, ""), 0);
  EXPECT_TRUE(fs::is_symlink(Folder / "dangling.ini"));
  EXPECT_EQ(ReadBytes(Folder / "store" / "new.ini"), FreshFile(net));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"chain.ini", "dangling.ini", "net.ini", "store"}));
  EXPECT_EQ(Entries(Folder / "store"), (std::vector<std::string>{"new.ini", "real.ini"}));
}

TEST_F(NetFileSafetyTest, HardLinkedFileStaysOneFile)
{
  const fs::path path = Folder / "net.ini", other = Folder / "other.ini";
  WriteBytes(path, "[Other]\r\na=1\r\n");
  fs::create_hard_link(path, other);
  const ino_t inode = Status(path).st_ino;

  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  ASSERT_EQ(SaveToIni(net, path.string(), DefaultName, ""), 0);
  EXPECT_EQ(Status(path).st_ino, inode);
  EXPECT_EQ(Status(path).st_nlink, 2u);
  EXPECT_EQ(ReadBytes(other), "[Other]\r\na=1\r\n\r\n" + FreshFile(net));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"net.ini", "other.ini"}));
}

TEST_F(NetFileSafetyTest, OwnerGroupAndModeAreKept)
{
  const fs::path path = Folder / "net.ini";
  WriteBytes(path, "[Other]\r\na=1\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // Root saving another user's file: the file must stay that user's.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  const struct stat before = Status(path);

  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  ASSERT_EQ(SaveToIni(net, path.string(), DefaultName, ""), 0);
  const struct stat after = Status(path);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(ReadBytes(path), "[Other]\r\na=1\r\n\r\n" + FreshFile(net));
  EXPECT_EQ(Entries(), std::vector<std::string>{"net.ini"});
}

TEST_F(NetFileSafetyTest, NameAtTheLengthLimitSaves)
{
  const std::string name = std::string(251, 'n') + ".ini"; // 255 bytes, the most a name holds
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  for (int save = 0; save < 2; ++save) { // a new file, then over the old one
    ASSERT_EQ(SaveToIni(net, (Folder / name).string(), DefaultName, ""), 0) << save;
    EXPECT_EQ(ReadBytes(Folder / name), FreshFile(net));
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{name});
}

TEST_F(NetFileSafetyTest, WritableFileInAReadOnlyFolderSaves)
{
  const fs::path path = Folder / "net.ini";
  WriteBytes(path, "[Other]\r\na=1\r\n");
  const ino_t inode = Status(path).st_ino;
  if (geteuid() == 0) {
    if (!SetImmutable(Folder, true))
      GTEST_SKIP() << "no immutable folders here, and read-only ones do not stop root";
  } else {
    fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  EXPECT_EQ(SaveToIni(net, path.string(), DefaultName, ""), 0);
  SetImmutable(Folder, false);
  fs::permissions(Folder, fs::perms::owner_all);
  EXPECT_EQ(Status(path).st_ino, inode);
  EXPECT_EQ(ReadBytes(path), "[Other]\r\na=1\r\n\r\n" + FreshFile(net));
  EXPECT_EQ(Entries(), std::vector<std::string>{"net.ini"});
}

TEST_F(NetFileSafetyTest, OnlyStaleUnlockedTemporariesAreCleared)
{
  // A temporary is left over from a save that died when no save holds it locked and it is older
  // than a running save's could be; one just made may not be locked yet.
  const auto write = [&](const std::string &name, bool stale) {
    WriteBytes(Folder / name, "x");
    if (stale)
      fs::last_write_time(Folder / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  const fs::path path = Folder / "net.ini";
  WriteBytes(path, "[Other]\r\na=1\r\n");
  write(".NiloFce~a1b2c3", true);
  write(".NiloFce~j1k2l3", false);     // just made by a save that has not locked it yet
  write(".NiloFce-copy~d4e5f6", true); // a rewrite's copy: perhaps the only whole network
  write("net.ini.~1", true);           // not ours: another program's numbered backup
  write(".NiloFce~g7h8i9", true);      // a save that is running
  const int running = open((Folder / ".NiloFce~g7h8i9").c_str(), O_RDONLY);
  ASSERT_EQ(flock(running, LOCK_EX), 0);

  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  EXPECT_EQ(SaveToIni(net, path.string(), DefaultName, ""), 0);
  close(running);
  EXPECT_EQ(ReadBytes(path), "[Other]\r\na=1\r\n\r\n" + FreshFile(net));
  EXPECT_EQ(Entries(), (std::vector<std::string>{".NiloFce-copy~d4e5f6", ".NiloFce~g7h8i9",
                                                 ".NiloFce~j1k2l3", "net.ini", "net.ini.~1"}));
}

TEST_F(NetFileSafetyTest, FailedWriteLeavesTheOldFileAndNoTemporaries)
{
  // A file size limit makes every write past 4 KB fail, as a full disk would.
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-100-1"));
  const std::string old = "[Other]\r\na=1\r\n";
  for (const bool linked : {false, true}) { // replaced by rename, and rewritten in place
    SCOPED_TRACE(linked ? "hard link" : "one link");
    fs::remove_all(Folder);
    fs::create_directory(Folder);
    const fs::path path = Folder / "net.ini";
    WriteBytes(path, old);
    if (linked)
      fs::create_hard_link(path, Folder / "other.ini");
    const auto before = Entries();

    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int saved = SaveToIni(net, path.string(), DefaultName, "");
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(saved, -1);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(), before);
  }
}

// A save that rewrites the file in place (the file has a second link) and loads of it at the
// same time, from another process: every load is one whole version.
TEST_F(NetFileSafetyTest, LoadDuringAnInPlaceSaveGetsOneWholeVersion)
{
  // Two versions of other lengths, their "Name" values long enough that a load is mostly reading
  // and a save's rewrite takes many pages.
  NILO_NETWORK versions[2];
  const std::string names[] = {std::string(4 << 20, 'a'), std::string(3 << 20, 'b')};
  std::string fingerprints[2];
  for (int v = 0; v < 2; ++v) {
    ASSERT_TRUE(versions[v].Build("1-8-1"));
    versions[v].Layers[1].Neurons[v].Output = 0.5;
    fingerprints[v] = names[v] + Fingerprint(versions[v]);
  }
  const fs::path path = Folder / "net.ini";
  ASSERT_EQ(SaveToIni(versions[0], path.string(), names[0], ""), 0);
  fs::create_hard_link(path, Folder / "other.ini");

  const pid_t saver = fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    for (int save = 1; save <= 30; ++save)
      if (SaveToIni(versions[save % 2], path.string(), names[save % 2], "") != 0)
        _exit(1);
    _exit(0);
  }
  int loads = 0, mixed = 0, status = 0;
  while (waitpid(saver, &status, WNOHANG) == 0) {
    NILO_NETWORK net;
    std::string name, type, shape;
    LOAD_RESULT result;
    const bool loaded = LoadFromIni(net, path.string(), name, type, shape, &result);
    const std::string seen = name + Fingerprint(net);
    ++loads;
    if (!loaded || result.IncompleteNeurons > 0 || result.SurplusNeurons > 0 ||
        (seen != fingerprints[0] && seen != fingerprints[1]))
      ++mixed;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(loads, 0);
  EXPECT_EQ(mixed, 0) << "of " << loads << " loads";
  EXPECT_EQ(Status(path).st_nlink, 2u); // rewritten in place throughout
}

// A load that comes while a save holds the file, half rewritten, waits for the save's end and
// gets its whole text; a cancelled one gives up.
TEST_F(NetFileSafetyTest, LoadWaitsForASaveThatHoldsTheFile)
{
  NILO_NETWORK old, saved;
  ASSERT_TRUE(old.Build("1-8-1"));
  ASSERT_TRUE(saved.Build("1-8-1"));
  saved.Layers[2].Neurons[0].Bias = 0.5;
  const fs::path path = Folder / "net.ini";
  ASSERT_EQ(SaveToIni(old, path.string(), DefaultName, ""), 0);
  const std::string text = FreshFile(saved);

  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "waited for");
    // What a save does while it rewrites the file in place: the file locked, part new.
    const int file = open(path.c_str(), O_RDWR);
    ASSERT_GE(file, 0);
    ASSERT_EQ(flock(file, LOCK_EX), 0);
    ASSERT_EQ(pwrite(file, text.data(), text.size() / 2, 0), ssize_t(text.size() / 2));

    NILO_NETWORK net;
    std::string name, type, shape;
    LOAD_RESULT result;
    CANCEL cancel = false;
    auto load = std::async(std::launch::async, [&] {
      return LoadFromIni(net, path.string(), name, type, shape, &result, &cancel);
    });
    EXPECT_EQ(load.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    if (cancelled) {
      cancel = true;
      EXPECT_FALSE(load.get());
      EXPECT_EQ(result.Status, LOAD_STATUS::Cancelled);
    }
    ASSERT_EQ(pwrite(file, text.data(), text.size(), 0), ssize_t(text.size()));
    ASSERT_EQ(ftruncate(file, off_t(text.size())), 0);
    close(file); // the save's end: the lock goes
    if (!cancelled) {
      EXPECT_TRUE(load.get());
      EXPECT_EQ(result.IncompleteNeurons, 0);
      EXPECT_EQ(Fingerprint(net), Fingerprint(saved));
    }
  }
}

// ---- Numbers that the file cannot give back ----

TEST_F(NetFileSafetyTest, NetworkThatIsNotFiniteIsNotSaved)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  using Spoil = void (*)(NILO_NEURON &, double);
  const Spoil spoils[] = {
      [](NILO_NEURON &n, double v) { n.Weight[1] = v; },
      [](NILO_NEURON &n, double v) { n.DeltaWeight[0] = v; },
      [](NILO_NEURON &n, double v) { n.Bias = v; },
      [](NILO_NEURON &n, double v) { n.DeltaBias = v; },
      [](NILO_NEURON &n, double v) { n.Output = v; },
  };
  const fs::path path = Folder / "net.ini";
  WriteBytes(path, "[Other]\r\na=1\r\n");
  for (const Spoil spoil : spoils)
    for (const double value : {nan, inf, -inf}) {
      NILO_NETWORK net;
      ASSERT_TRUE(net.Build("1-2-1"));
      EXPECT_TRUE(NetworkIsFinite(net));
      spoil(net.Layers[2].Neurons[0], value);
      EXPECT_FALSE(NetworkIsFinite(net));
      EXPECT_EQ(SaveToIni(net, path.string(), DefaultName, ""), -2);
      EXPECT_EQ(SaveToIni(net, (Folder / "new.ini").string(), DefaultName, ""), -2);
      EXPECT_EQ(ReadBytes(path), "[Other]\r\na=1\r\n");
      EXPECT_EQ(Entries(), std::vector<std::string>{"net.ini"});
    }

  // The largest finite numbers are stored and come back.
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  net.Layers[2].Neurons[0].Weight[0] = std::numeric_limits<double>::max();
  net.Layers[2].Neurons[0].Bias = -std::numeric_limits<double>::max();
  ASSERT_EQ(SaveToIni(net, path.string(), DefaultName, ""), 0);
  NILO_NETWORK loaded;
  std::string name, type, shape;
  ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape));
  EXPECT_EQ(Fingerprint(loaded), Fingerprint(net));
}

} // namespace
