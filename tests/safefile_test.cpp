// The careful writer under the faults a user meets: saves of one file racing from two processes,
// many saves into one folder at once, special files as targets, a disk that fills, ACLs and
// extended attributes; and the helpers that check outputs before long work.
#include "FolderFlags.h"
#include "NetFile.h"
#include "NetFileBytes.h"
#include "Nilo.h"
#include "SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Differs from DefaultName, so two savers that use the two names write files that differ in this
// text as well as in their weights.
const std::string OtherName = "NiloFce - test environment;y=x;0;1;0.1";

// A network of `shape` with weights drawn from `seed`.
NILO_NETWORK *Seeded(NILO_NETWORK &net, const char *shape, uint32_t seed)
{
  EXPECT_TRUE(net.Build(shape));
  SeedRandomWeights(seed);
  net.RandomizeWeights();
  return &net;
}

// Builds the file's text in memory, without touching the disk, so a test can compare a saved file
// with it byte for byte.
std::string FreshFile(const NILO_NETWORK &net, const std::string &name)
{
  std::string text;
  EXPECT_TRUE(NetworkFileText(net, "", name, "", text));
  return text;
}

// Runs `work` in `count` child processes at once; true when every one returned true.
bool InChildren(int count, const std::function<bool(int)> &work)
{
  std::vector<pid_t> children;
  // The children are all started before the first wait, so that their work overlaps.
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    // _exit ends the child without running exit handlers or flushing the stdio buffers it copied
    // from the parent, and keeps it from returning into the test framework, where it would go on
    // running the parent's tests.
    if (child == 0)
      _exit(work(i) ? 0 : 1);
    children.push_back(child);
  }
  bool ok = true;
  for (const pid_t child : children) {
    int status = 0;
    // `ok` stands last, so waitpid is called for each child even after one has failed and no
    // zombie is left behind. A child killed by a signal counts as a failure, since WIFEXITED is
    // then false.
    ok = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  return ok;
}

// Calls `save` again and again for `seconds`; false when one call failed.
bool SaveFor(double seconds, const std::function<bool()> &save)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool ok = true;
  // save() stands before `ok`, so a failure is remembered but does not end the loop: the other
  // process keeps its competitor until the time is up. The clock is read only between calls, so
  // the last save may end after the limit.
  while (std::chrono::steady_clock::now() < end)
    ok = save() && ok;
  return ok;
}

// The output of a command, or nothing when it failed.
std::string CommandOutput(const std::string &command)
{
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return output;
  char buffer[512];
  while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, count);
  // pclose gives the command's wait status. A status other than 0 discards what was already read,
  // so a caller cannot tell a failed command from one that printed nothing.
  return pclose(pipe) == 0 ? output : std::string();
}

// Gives each test a new folder of its own and removes it afterwards, also when the test ended
// early with a small disk mounted on the folder or with the folder immutable.
class SafeFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp writes the name it chose over the six X's, so it needs a string it may change;
    // Folder is taken from that string only after the call.
    std::string pattern = (fs::temp_directory_path() / "safefile_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
  }
  void TearDown() override
  {
    // This comes first: while something is mounted on the folder, the folder itself cannot be
    // removed. MNT_DETACH takes the mount out of the tree even if it is still in use.
    if (Mounted)
      umount2(Folder.c_str(), MNT_DETACH);
    // Entries of an immutable folder cannot be removed, so the flag has to go before the
    // permissions are changed and the contents deleted.
    SetImmutable(Folder, false);
    fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(Folder);
  }

  // The order in which a directory is iterated is unspecified, so the names are sorted to be
  // comparable with a written list. Hidden names are included, which lets a leftover temporary
  // show up.
  std::vector<std::string> Entries() const
  {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(Folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Makes the folder a file system of `bytes`; false when this machine does not let us.
  bool MountSmallDisk(size_t bytes)
  {
    const std::string options = "size=" + std::to_string(bytes);
    // The mount hides whatever the folder held before, so tests call this before they create
    // files. The result is kept in Mounted, which tells TearDown whether there is something to
    // unmount.
    Mounted = mount("tmpfs", Folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    return Mounted;
  }

  fs::path Folder;
  bool Mounted = false;
};

// ---- Saves at the same moment ----

TEST_F(SafeFileTest, TwoProcessesSavingOneFileLeaveOneWholeNetwork)
{
  // The two networks have the same shape but other weights, so their files are alike in structure
  // and a mixture of the two would not show by its form, only by comparing it with both whole
  // texts.
  NILO_NETWORK a, b;
  Seeded(a, "1-40-1", 1);
  Seeded(b, "1-40-1", 2);
  const std::string fileA = FreshFile(a, DefaultName), fileB = FreshFile(b, OtherName);
  const fs::path path = Folder / "net.ini";
  // Three states of the target: a file with one name, a file with a second hard link, which a
  // rename would separate from it, and a file in an immutable folder, where no temporary can be
  // created or renamed.
  enum Route { Rename, HardLink, ReadOnlyFolder };
  for (const Route route : {Rename, HardLink, ReadOnlyFolder}) {
    SCOPED_TRACE(route);
    // Takes away the second name made in the HardLink round, so that the ReadOnlyFolder round
    // starts with a single link. In the rounds where it does not exist, remove just returns false.
    fs::remove(Folder / "other.ini");
    ASSERT_EQ(SaveToIni(a, path.string(), DefaultName, ""), 0);
    if (route == HardLink)
      fs::create_hard_link(path, Folder / "other.ini");
    if (route == ReadOnlyFolder && !SetImmutable(Folder, true))
      continue; // no immutable folders on this file system

    // fork copies the parent's memory, so both children can use the captured networks and path.
    // Child 0 saves `a` under DefaultName and child 1 saves `b` under OtherName, over and over for
    // 1.5 seconds.
    const bool saved = InChildren(2, [&](int i) {
      return SaveFor(1.5, [&] {
        return SaveToIni(i == 0 ? a : b, path.string(), i == 0 ? DefaultName : OtherName, "") == 0;
      });
    });
    SetImmutable(Folder, false);
    EXPECT_TRUE(saved) << "a save failed";
    // Which process saves last is open, so either text is right. Anything else, such as the start
    // of one file with the end of the other, fails.
    const std::string after = ReadBytes(path);
    EXPECT_TRUE(after == fileA || after == fileB) << after.substr(0, 200);
  }
}

TEST_F(SafeFileTest, ProcessesSavingFilesIntoOneFolderAllSucceed)
{
  // Each save clears the temporaries that died saves left in the folder: never one that another
  // save is still writing.
  NILO_NETWORK net;
  Seeded(net, "1-20-1", 3);
  const int processes = 4;
  const bool saved = InChildren(processes, [&](int i) {
    // Each child has two files that no other child writes, so the folder is the only thing they
    // share, and the contents expected at the end do not depend on timing.
    const std::string path = (Folder / ("net-" + std::to_string(i) + ".ini")).string();
    const std::string table = (Folder / ("table-" + std::to_string(i) + ".txt")).string();
    return SaveFor(1.5, [&] {
      return SaveToIni(net, path, DefaultName, "") == 0 && WriteFileSafely(table, "x\ty\n");
    });
  });
  EXPECT_TRUE(saved);
  for (int i = 0; i < processes; ++i) {
    EXPECT_EQ(ReadBytes(Folder / ("net-" + std::to_string(i) + ".ini")),
              FreshFile(net, DefaultName));
    EXPECT_EQ(ReadBytes(Folder / ("table-" + std::to_string(i) + ".txt")), "x\ty\n");
  }
  // Four processes with two files each leave exactly 8 names.
  EXPECT_EQ(Entries().size(), size_t(2 * processes)); // no temporary left behind
}

// ---- What may be written ----

TEST_F(SafeFileTest, SpecialFilesAreRefusedWithoutWaiting)
{
  // Nobody reads this FIFO, so a plain open for writing would wait without end.
  const fs::path fifo = Folder / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path readFifo = Folder / "read.txt"; // a FIFO that a reader holds open
  ASSERT_EQ(mkfifo(readFifo.c_str(), 0600), 0);
  // O_NONBLOCK lets the open return although there is no writer yet. The descriptor stays open
  // through the whole loop, so a writer could open this FIFO at once, and whatever it wrote could
  // be read here.
  const int reader = open(readFifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fs::create_directory(Folder / "folder.txt");

  NILO_NETWORK net;
  Seeded(net, "1-2-1", 1);
  for (const fs::path &path :
       {fifo, readFifo, fs::path("/dev/full"), fs::path("/dev/null"), Folder / "folder.txt"}) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(CanWriteFile(path.string()));
    // The writes run on a thread of their own, so that a blocked one is noticed after 10 seconds
    // instead of hanging the test.
    auto writes = std::async(std::launch::async, [&] {
      return std::pair(WriteFileSafely(path.string(), "data\n"),
                       SaveToIni(net, path.string(), DefaultName, ""));
    });
    if (writes.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Opening the reading end releases a writer stuck in its open of the FIFO. Without that,
      // wait() and the destructor of the future, which also waits, would never return.
      close(open(fifo.c_str(), O_RDONLY | O_NONBLOCK)); // a reader that comes and goes
      writes.wait();
      FAIL() << "the write blocked";
    }
    EXPECT_EQ(writes.get(), std::pair(false, -1));
    char byte;
    // read gives 0 when no writer has the FIFO open and -1 when one has but sent nothing; a result
    // of 1 would mean that a byte got through.
    EXPECT_LE(read(reader, &byte, 1), 0); // nothing reached the reader
  }
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  // The three names made above are still the only ones: a refused write leaves no temporary, and
  // the FIFOs were not replaced.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"fifo.txt", "folder.txt", "read.txt"}));
}

TEST_F(SafeFileTest, OutputsAreCheckedAndComparedBeforeTheWork)
{
  WriteBytes(Folder / "data.txt", "1\t2\n");
  // The target is relative, so it is looked up from the link's own folder and not from the current
  // one.
  fs::create_symlink("data.txt", Folder / "link.txt");
  fs::create_hard_link(Folder / "data.txt", Folder / "hard.txt");
  fs::create_directory(Folder / "sub");
  const std::string folder = Folder.string();
  EXPECT_TRUE(CanWriteFile(folder + "/data.txt"));
  EXPECT_TRUE(CanWriteFile(folder + "/new.txt"));
  EXPECT_TRUE(CanWriteFile(folder + "/link.txt"));
  // Refused are a name in a folder that does not exist, a name below a plain file, and a folder
  // itself. A missing file in an existing folder is accepted above.
  EXPECT_FALSE(CanWriteFile(folder + "/missing/new.txt"));
  EXPECT_FALSE(CanWriteFile(folder + "/data.txt/new.txt"));
  EXPECT_FALSE(CanWriteFile(folder + "/sub"));

  // Existing files are the same when they lead to one file, be it by a symbolic or a hard link.
  // For new.txt there is no file to compare yet, so the answer has to come from the folder and the
  // name: sub/../new.txt is new.txt, while sub/new.txt is another.
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {folder + "/data.txt", folder + "/data.txt", true},
      {folder + "/data.txt", folder + "/link.txt", true},
      {folder + "/data.txt", folder + "/hard.txt", true},
      {folder + "/data.txt", folder + "/sub/../data.txt", true},
      {folder + "/new.txt", folder + "/sub/../new.txt", true},
      {folder + "/new.txt", folder + "/./new.txt", true},
      {folder + "/new.txt", folder + "/new2.txt", false},
      {folder + "/data.txt", folder + "/new.txt", false},
      {folder + "/new.txt", folder + "/sub/new.txt", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsSameFile(c.a, c.b), c.same) << c.a << " " << c.b;
}

// ---- A disk that fills ----

TEST_F(SafeFileTest, FullDiskFailsTheWriteAndKeepsTheOldFile)
{
  if (!MountSmallDisk(64 * 1024))
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  // The old contents fit into the 65536 bytes of the disk; the large ones exceed them even on an
  // empty disk, so the write fails by either route.
  const std::string old(20000, 'o'), large(100000, 'n');
  const fs::path path = Folder / "out.txt";
  for (const bool linked : {false, true}) { // replaced by rename, and rewritten in place
    SCOPED_TRACE(linked ? "hard link" : "one link");
    WriteBytes(path, old);
    if (linked)
      fs::create_hard_link(path, Folder / "other.txt");
    // Taken after the optional hard link is made, so the comparison below finds just what the
    // failed write added or removed.
    const auto before = Entries();
    EXPECT_FALSE(WriteFileSafely(path.string(), large));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(), before);
    EXPECT_TRUE(WriteFileSafely(path.string(), "small")); // room enough for this
    EXPECT_EQ(ReadBytes(path), "small");
    fs::remove(Folder / "other.txt");
  }
  // Here there is no old file to keep: the failed write must leave neither a partial new.txt nor a
  // temporary.
  EXPECT_FALSE(WriteFileSafely((Folder / "new.txt").string(), large));
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"});
}

// ---- What a replaced file keeps ----

TEST_F(SafeFileTest, AclAndExtendedAttributesAreKept)
{
  const fs::path path = Folder / "net.ini";
  WriteBytes(path, "[Other]\r\na=1\r\n");
  // Stores the four letters without a terminating zero. The call also finds out whether the file
  // system supports such attributes at all.
  if (setxattr(path.c_str(), "user.nilofce", "kept", 4, 0) != 0)
    GTEST_SKIP() << "no user extended attributes on this file system";
  const bool acl = !CommandOutput("command -v setfacl").empty();
  if (acl) { // another user may write the file; the group may only read it
    ASSERT_EQ(std::system(("setfacl -m u:nobody:rw,g::r " + path.string()).c_str()), 0);
  }
  // -c leaves out the header lines and -p keeps the absolute path as it is, so that the output is
  // the ACL's entries alone and getfacl has nothing to remark about the path.
  const std::string aclBefore = CommandOutput("getfacl -cp " + path.string());
  const auto modeBefore = fs::status(path).permissions();
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  NILO_NETWORK net;
  Seeded(net, "1-2-1", 1);
  ASSERT_EQ(SaveToIni(net, path.string(), DefaultName, ""), 0);
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino); // replaced by rename, the route that loses them
  // The zeroed buffer supplies the terminator that the 4 stored bytes lack, which the string
  // comparison below relies on.
  char value[16] = {};
  EXPECT_EQ(getxattr(path.c_str(), "user.nilofce", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
  EXPECT_EQ(fs::status(path).permissions(), modeBefore);
  if (!acl)
    GTEST_SKIP() << "no setfacl here: the ACL itself is not checked";
  // Shows that setfacl really added the entry. Otherwise two equal outputs without it would pass
  // the next check and prove nothing.
  EXPECT_NE(aclBefore.find("user:nobody:rw-"), std::string::npos) << aclBefore;
  EXPECT_EQ(CommandOutput("getfacl -cp " + path.string()), aclBefore);

  // A folder whose default ACL a new file would get: the saved file stays without one.
  const fs::path plain = Folder / "plain.ini";
  WriteBytes(plain, "[Other]\r\na=1\r\n");
  // Sets the mode outright, so that the test does not depend on the umask. The default ACL comes
  // afterwards: it applies only to files created later, so plain.ini has none, but a temporary
  // made beside it would inherit it.
  ASSERT_EQ(chmod(plain.c_str(), 0644), 0);
  ASSERT_EQ(std::system(("setfacl -d -m u:nobody:rwx " + Folder.string()).c_str()), 0);
  const std::string plainBefore = CommandOutput("getfacl -cp " + plain.string());
  ASSERT_EQ(SaveToIni(net, plain.string(), DefaultName, ""), 0);
  EXPECT_EQ(CommandOutput("getfacl -cp " + plain.string()), plainBefore);
  EXPECT_EQ(fs::status(plain).permissions(), fs::perms(0644));
}

// ---- The texts and the data file of a loaded network ----

TEST(NetworkFileTexts, MissingWeightsAreCountedInCzech)
{
  // Czech has three forms: one for 1, one for 2 to 4, and one from 5 up. The whole number decides
  // and not its last digit, so 21, 22 and 104 take the same form as 5.
  const struct {
    int count;
    const char *words;
  } cases[] = {
      {1, "1 neuron m\xE1"},       {2, "2 neurony maj\xED"},    {4, "4 neurony maj\xED"},
      {5, "5 neuron\xF9 m\xE1"},   {11, "11 neuron\xF9 m\xE1"}, {100, "100 neuron\xF9 m\xE1"},
      {21, "21 neuron\xF9 m\xE1"}, {22, "22 neuron\xF9 m\xE1"}, {104, "104 neuron\xF9 m\xE1"},
  };
  // The expected text is in single-byte Czech letters. The literal is broken before "c" because a
  // hexadecimal escape takes in every hex digit that follows, and "\xEDc" would be read as one
  // number.
  for (const auto &c : cases)
    EXPECT_EQ(IncompleteNetworkText("n.ini", c.count),
              std::string("Soubor 'n.ini' je ne\xFApln\xFD: ") + c.words +
                  " chyb\xECj\xED"
                  "c\xED v\xE1hy (\xE8"
                  "teny jako 0).");
}

TEST(NetworkFileTexts, OnlyLinesThatReadBackCanBeStored)
{
  using namespace std::string_literals;
  EXPECT_TRUE(CanStandInNetworkFile("file=data 1.txt"));
  EXPECT_TRUE(CanStandInNetworkFile("a=2;y=\"a\"*x\t"));
  // The `s` suffix keeps the full length, so the third text really holds a zero byte followed by
  // "b.txt"; as a plain C string it would end at "file=a".
  for (const std::string &text : {"file=a\nb.txt"s, "file=a\rb.txt"s, "file=a\0b.txt"s})
    EXPECT_FALSE(CanStandInNetworkFile(text));
  NILO_NETWORK net;
  Seeded(net, "1-2-1", 1);
  const fs::path path = fs::temp_directory_path() / "line_break_name.ini";
  // The name line with a break in it is refused with -1, and the check after it shows that no file
  // was created on the way.
  EXPECT_EQ(SaveToIni(net, path.string(), "x;file=a\nb;0;1;1", ""), -1);
  EXPECT_FALSE(fs::exists(path));
}

TEST(FolderOf, IsThePathBeforeTheLastSlash)
{
  // A name without a slash lies in ".", and so does the empty one. The root keeps its slash, while
  // a trailing slash is dropped with nothing after it: "a/b/" gives "a/b".
  const struct {
    const char *path, *folder;
  } cases[] = {
      {"net.ini", "."}, {"./net.ini", "."}, {"/net.ini", "/"}, {"/home/a/net.ini", "/home/a"},
      {"a/b/", "a/b"},  {"", "."},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST_F(SafeFileTest, DataFileIsFoundBesideTheNetworkFile)
{
  fs::create_directories(Folder / "nets");
  fs::create_directories(Folder / "work");
  WriteBytes(Folder / "nets" / "data.txt", "1\t2\n");
  WriteBytes(Folder / "work" / "here.txt", "1\t2\n");
  WriteBytes(Folder / "work" / "both.txt", "1\t2\n");
  WriteBytes(Folder / "nets" / "both.txt", "1\t2\n");
  const fs::path start = fs::current_path();
  // Relative names are resolved from here. The current folder belongs to the whole process, so it
  // is put back at the end, before TearDown removes this one.
  fs::current_path(Folder / "work");
  const std::string nets = (Folder / "nets").string(), network = nets + "/net.ini";
  // A folder is returned only when the data file lies beside the network and not in the current
  // folder. In each other case the result is empty. The folder comes back as the network's path
  // spells it: "../nets/net.ini" gives "../nets".
  const struct {
    std::string formula, networkFile, folder;
  } cases[] = {
      {"file=data.txt", network, nets},                // only beside the network
      {"file=both.txt", network, ""},                  // the current folder has it
      {"file=here.txt", network, ""},                  // only in the current folder
      {"file=missing.txt", network, ""},               // nowhere
      {"file=" + nets + "/data.txt", network, ""},     // absolute
      {"file=", network, ""},                          // no name
      {"y=sin(x)", network, ""},                       // no data file
      {"file=data.txt", "../nets/net.ini", "../nets"}, // a relative network file
  };
  for (const auto &c : cases)
    EXPECT_EQ(DataFolderBesideNetworkFile({c.formula}, c.networkFile), c.folder) << c.formula;
  // The name as the file system spells it.
  EXPECT_EQ(DataFolderBesideNetworkFile({"file=DATA.TXT"}, network,
                                        [](const std::string &name) {
                                          std::string lower = name;
                                          for (char &ch : lower)
                                            ch = char(std::tolower(ch));
                                          return lower;
                                        }),
            nets);
  fs::current_path(start);
}

TEST_F(SafeFileTest, DataFileIsNamedFromTheNetworkFilesFolder)
{
  fs::create_directories(Folder / "data");
  fs::create_directories(Folder / "nets" / "deep");
  fs::create_directory_symlink(Folder / "nets", Folder / "link");
  const fs::path start = fs::current_path();
  fs::current_path(Folder / "data");
  const std::string folder = Folder.string();
  // dataFile is relative to the current folder, here data, and the stored name is relative to the
  // network file's folder. For nets/deep/net.ini the way goes up two levels and down into data, so
  // x.txt becomes ../../data/x.txt. None of the data files exist, so the answer comes from the
  // paths alone.
  const struct {
    std::string dataFile, networkFile, stored;
  } cases[] = {
      {"m\xC4\x9B\xC5\x99"
       "en\xC3\xAD.txt",
       folder + "/data/net.ini",
       "m\xC4\x9B\xC5\x99"
       "en\xC3\xAD.txt"}, // beside
      {"x.txt", folder + "/nets/net.ini", "../data/x.txt"},
      {"x.txt", folder + "/nets/deep/net.ini", "../../data/x.txt"},
      {"sub/x.txt", folder + "/net.ini", "data/sub/x.txt"},
      {"../nets/x.txt", "../nets/deep/net.ini", "../x.txt"},  // a relative network file
      {"x.txt", folder + "/link/net.ini", "../data/x.txt"},   // through a symbolic link
      {"x.txt", "net.ini", "x.txt"},                          // both in the current folder
      {"/abs/x.txt", folder + "/nets/net.ini", "/abs/x.txt"}, // absolute names stay
      {"", folder + "/nets/net.ini", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(DataPathForNetworkFile(c.dataFile, c.networkFile), c.stored)
        << c.dataFile << " " << c.networkFile;
  fs::current_path(start);
}

} // namespace
