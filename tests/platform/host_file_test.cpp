// Tests of host files and host errors: reading by DOS name, appending, error numbers.
#include "platform/host_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "drive_scratch_test.h"
#include "platform/host_error.h"
#include "platform/item_library.h"
#include "platform/signals.h"
#include "shared/line_reader.h"

namespace nelk {
namespace {

TEST(HostErrorTest, MapsErrnoToErrorNumbers) {
  struct Case {
    int err;
    int number;
  };
  const Case kCases[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70},  {EROFS, 70},        {ENOSPC, 61},
      {EDQUOT, 61}, {EFBIG, 61},   {EMFILE, 67}, {ENFILE, 67}, {EIO, 57},          {ENAMETOOLONG, 64},
      {ENXIO, 68},  {ENODEV, 68},  {EBADF, 52},  {ENOMEM, 7},  {EINVAL, 5},        {EISDIR, 75},
      {EBUSY, 70},  {ETXTBSY, 70}, {ELOOP, 75},  {0, 75},      {ENOMEDIUM, 71},
  };
  for (const Case& c : kCases) EXPECT_EQ(ErrorNumberFromErrno(c.err), c.number) << c.err;
}

TEST(HostErrorTest, ThrowsWithTheHostWording) {
  try {
    ThrowHostError(ENOENT, "open /x/NELK.LOG");
    FAIL() << "no error";
  } catch (const HostError& error) {
    EXPECT_EQ(error.number(), error_number::kFileNotFound);
    EXPECT_EQ(std::string(error.what()), std::string("open /x/NELK.LOG: ") + std::strerror(ENOENT));
  }
}

// The bytes from where the file is to its end, read a few at a time; at
// most 64 KiB, so that a device without an end fails a test instead of
// hanging it.
std::string ReadRest(HostFile& file) {
  std::string bytes;
  char buffer[4];
  while (bytes.size() < 64 * 1024) {
    const size_t n = file.Read(buffer, sizeof buffer);
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

class HostFileTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    SetDrive('C', "");
    MakeDir("Texts");
    MakeFile("Texts/Item.Txt", "one\r\ntwo\r\nthree");
  }
  int OpenError(std::string_view name) const {
    try {
      HostFile::OpenForRead(drives_, name);
    } catch (const HostError& error) {
      return error.number();
    }
    return 0;
  }
  DosDrives drives_;
};

TEST_F(HostFileTest, ReadsSeeksAndSizesByDosName) {
  HostFile file = HostFile::OpenForRead(drives_, "\\TEXTS\\ITEM.TXT");
  EXPECT_EQ(file.path(), Path("Texts/Item.Txt"));
  EXPECT_EQ(file.Size(), 15u);
  EXPECT_EQ(ReadRest(file), "one\r\ntwo\r\nthree");
  file.Seek(5);
  EXPECT_EQ(ReadRest(file), "two\r\nthree");
  file.Seek(100);
  EXPECT_EQ(ReadRest(file), "");
}

TEST_F(HostFileTest, OpenFailuresGiveErrorNumbers) {
  MakeFile("Locked.txt", "x");
  ASSERT_EQ(chmod(Path("Locked.txt").c_str(), 0), 0);
  struct Case {
    std::string name;
    int number;
  };
  std::vector<Case> cases = {
      {"\\texts\\missing.txt", error_number::kFileNotFound},
      {"\\missing\\item.txt", error_number::kFileNotFound},
      {"\\texts", error_number::kPathFileAccessError},
      {"\\texts\\item.txt\\x", error_number::kPathNotFound},
      {"\\" + std::string(300, 'n'), error_number::kBadFileName},
  };
  if (PermissionsApply()) cases.push_back({"\\locked.txt", error_number::kPermissionDenied});
  for (const Case& c : cases) EXPECT_EQ(OpenError(c.name), c.number) << c.name;
}

TEST_F(HostFileTest, MovedFileKeepsItsDescriptor) {
  HostFile moved = [this] {
    HostFile first = HostFile::OpenForRead(drives_, "\\texts\\item.txt");
    return HostFile(std::move(first));
  }();
  EXPECT_EQ(ReadRest(moved), "one\r\ntwo\r\nthree");
  MakeFile("Other.txt", "other");
  HostFile other = HostFile::OpenForRead(drives_, "\\other.txt");
  other = std::move(moved);
  other.Seek(0);
  EXPECT_EQ(ReadRest(other), "one\r\ntwo\r\nthree");
  EXPECT_EQ(other.path(), Path("Texts/Item.Txt"));
}

TEST_F(HostFileTest, LineReaderReadsAHostFile) {
  HostFile file = HostFile::OpenForRead(drives_, "\\texts\\item.txt");
  SourceOf<HostFile> source(file);
  LineReader reader(source);
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  const uint64_t second = reader.Offset();
  std::vector<std::string> lines;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"two", "three"}));
  reader.Seek(second);
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "two");
}

TEST_F(HostFileTest, AppendCreatesInCapitalsAndAppends) {
  MakeFile("Texts/Old.Log", "old\r\n");
  AppendToFile(drives_, "\\texts\\nelk.log", "a\r\n");
  AppendToFile(drives_, "\\TEXTS\\NELK.LOG", "b\r\n");
  AppendToFile(drives_, "\\texts\\OLD.LOG", "new\r\n");
  EXPECT_EQ(ReadFile("Texts/NELK.LOG"), "a\r\nb\r\n");
  EXPECT_EQ(ReadFile("Texts/Old.Log"), "old\r\nnew\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("Texts/OLD.LOG")));

  const mode_t mask = umask(022);
  umask(mask);
  struct stat info {};
  ASSERT_EQ(stat(Path("Texts/NELK.LOG").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask);
}

TEST_F(HostFileTest, AppendFailuresAreHostErrors) {
  struct Case {
    const char* name;
    int number;
  };
  const Case kCases[] = {
      {"\\missing\\nelk.log", error_number::kFileNotFound},
      {"\\texts", error_number::kPathFileAccessError},
      {"\\texts\\item.txt\\nelk.log", error_number::kPathNotFound},
  };
  for (const Case& c : kCases) {
    try {
      AppendToFile(drives_, c.name, "x");
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const HostError& error) {
      EXPECT_EQ(error.number(), c.number) << c.name;
    }
  }
}

// Waits for a child, killing it when it takes longer than the timeout.
// Gives its exit status, or -1 when it did not end by itself.
int WaitForChild(pid_t child, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string AppendedLine(int writer, int number) {
  return "writer " + std::to_string(writer) + " line " + std::to_string(number) + " " +
         std::string(300, static_cast<char>('a' + writer)) + "\r\n";
}

TEST_F(HostFileTest, LinesOfTwoProcessesNeverInterleave) {
  constexpr int kWriters = 2;
  constexpr int kLines = 200;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      try {
        for (int n = 0; n < kLines; ++n) {
          AppendToFile(drives_, "\\texts\\shared.log", AppendedLine(writer, n));
        }
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) EXPECT_EQ(WaitForChild(child, std::chrono::seconds(60)), 0);

  std::istringstream log(ReadFile("Texts/SHARED.LOG"));
  std::vector<int> next(kWriters, 0);
  std::string line;
  int lines = 0;
  while (std::getline(log, line, '\n')) {
    ++lines;
    const int writer = line.size() > 7 ? line[7] - '0' : -1;
    ASSERT_TRUE(writer >= 0 && writer < kWriters) << line;
    ASSERT_LT(next[writer], kLines);
    EXPECT_EQ(line + "\n", AppendedLine(writer, next[writer]));
    ++next[writer];
  }
  EXPECT_EQ(lines, kWriters * kLines);
  EXPECT_EQ(next, std::vector<int>(kWriters, kLines));
}

// Runs open in a child process, so that an open that blocks cannot hang the
// test: the number of the HostError it threw, 0 when it opened, -1 when the
// child did not end within a few seconds.
template <typename Open>
int ErrorNumberInChild(Open open) {
  const pid_t child = fork();
  if (child < 0) return -2;
  if (child == 0) {
    int number = 0;
    try {
      open();
    } catch (const HostError& error) {
      number = error.number();
    }
    _exit(number);
  }
  return WaitForChild(child, std::chrono::seconds(10));
}

// A Unix socket bound at the path, for as long as this lives.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() < sizeof address.sun_path) path.copy(address.sun_path, path.size());
    bound_ = fd_ >= 0 &&
             bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() {
    if (fd_ >= 0) close(fd_);
  }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

// A FIFO (with no writer, which would block a plain open for good), a
// device and a socket are refused at once; the regular file beside them opens.
TEST_F(HostFileTest, OnlyRegularFilesOpenAndNoneWaits) {
  MakeFifo("Texts/Fifo.txt");
  MakeLink("/dev/zero", "Texts/Zero.txt");
  const BoundSocket socket(Path("Texts/Socket.txt"));
  ASSERT_TRUE(socket.bound());
  struct Case {
    const char* name;
    int number;
  };
  const Case kCases[] = {
      {"\\texts\\fifo.txt", error_number::kFileNotFound},
      {"\\texts\\zero.txt", error_number::kFileNotFound},
      {"\\texts\\socket.txt", error_number::kDeviceUnavailable},
      {"\\texts", error_number::kPathFileAccessError},
      {"\\texts\\item.txt", 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ErrorNumberInChild([&] { HostFile::OpenForRead(drives_, c.name); }), c.number)
        << c.name;
  }
  // (A device, unlike the FIFO, never waits even where the test runs.)
  try {
    HostFile::OpenForRead(drives_, "\\texts\\zero.txt");
    ADD_FAILURE() << "the device opened";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()), "open " + Path("Texts/Zero.txt") + ": not a regular file");
  }
}

// An open that a signal interrupts is not made again while that signal waits
// to be taken: the log opened for appending is a FIFO nobody reads, whose
// open blocks until SIGTERM, sent again and again, ends it.
TEST_F(HostFileTest, AnInterruptedOpenGivesUpWhileASignalWaits) {
  MakeFifo("Texts/NELK.LOG");
  // SIGTERM is held back until the child's handler is in place.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &before), 0);
  const pid_t child = fork();
  if (child == 0) {
    InstallSignalHandlers();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    int status = 3;
    try {
      AppendToFile(drives_, "\\texts\\nelk.log", "line\r\n");
    } catch (const HostError&) {
      status = SignalPending() ? 0 : 2;
    }
    _exit(status);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ASSERT_GT(child, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = -1;
  while (std::chrono::steady_clock::now() < deadline) {
    kill(child, SIGTERM);
    int raw = 0;
    if (waitpid(child, &raw, WNOHANG) == child) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (status == -1) WaitForChild(child, std::chrono::seconds(0));
  EXPECT_EQ(status, 0);
}

// Directory one and directory real, reached through the link alias, make
// the library; outside/ is not in it.
class ItemOpenTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    MakeFile("one/ITEM.TXT", "item");
    MakeFile("one/sub/DEEP.TXT", "deep");
    MakeDir("one/DIR.TXT");
    MakeFile("real/OTHER.TXT", "other");
    MakeFile("outside/secret.txt", "secret");
    MakeFifo("one/FIFO.TXT");
    MakeLink(Path("real"), "alias");
    MakeLink("/dev/zero", "one/ZERO.TXT");
    MakeLink(Path("outside/secret.txt"), "one/SECRET.TXT");
    MakeLink("../outside/secret.txt", "one/UP.TXT");
    MakeLink(Path("alias/OTHER.TXT"), "one/SHARED.TXT");
    MakeLink("ITEM.TXT", "one/SAME.TXT");
    MakeLink(Path("one/FIFO.TXT"), "one/TOFIFO.TXT");
    MakeLink(Path("one/DIR.TXT"), "one/TODIR.TXT");
    MakeLink(Path("one/sub/DEEP.TXT"), "one/DEEP.TXT");
    MakeLink(Path("one/none"), "one/NOWHERE.TXT");
    library_ = ItemLibrary({Path("one"), Path("alias")});
  }
  // Made once the directories exist: a missing one would be left out.
  ItemLibrary library_;
};

// What opening each entry gives: its bytes, or the error number and the end
// of the message. An entry of directory one is opened both by its whole path
// and relative to the open directory, with the same outcome.
TEST_F(ItemOpenTest, OnlyRegularFilesOfTheLibraryOpen) {
  struct Case {
    std::string path;  // below the scratch directory
    std::string bytes;
    int number;
    std::string message;
  };
  const std::string kOut = "not an item of the library";
  const std::string kNotRegular = "not a regular file";
  const Case kCases[] = {
      {"one/ITEM.TXT", "item", 0, ""},
      {"one/SAME.TXT", "item", 0, ""},
      {"one/SHARED.TXT", "other", 0, ""},  // into another directory of the library
      {"alias/OTHER.TXT", "other", 0, ""},
      {"real/OTHER.TXT", "other", 0, ""},  // the directory the link of the library leads to
      {"one/../alias/OTHER.TXT", "other", 0, ""},
      {"one/SECRET.TXT", "", 53, kOut},
      {"one/UP.TXT", "", 53, kOut},
      {"one/ZERO.TXT", "", 53, kOut},
      {"one/DEEP.TXT", "", 53, kOut},  // below a directory of the library, not in it
      {"one/sub/DEEP.TXT", "", 53, kOut},
      {"one/../outside/secret.txt", "", 53, kOut},
      {"outside/secret.txt", "", 53, kOut},
      {"one/FIFO.TXT", "", 53, kNotRegular},
      {"one/TOFIFO.TXT", "", 53, kNotRegular},
      {"one/DIR.TXT", "", 75, std::strerror(EISDIR)},
      {"one/TODIR.TXT", "", 75, std::strerror(EISDIR)},
      {"one/NOWHERE.TXT", "", 53, std::strerror(ENOENT)},
      {"one/MISSING.TXT", "", 53, std::strerror(ENOENT)},
  };
  const DirectoryHandle one = DirectoryHandle::Open(Path("one"));
  for (const Case& c : kCases) {
    const auto outcome = [&](auto open) -> std::pair<std::string, int> {
      try {
        HostFile file = open();
        return {ReadRest(file), 0};
      } catch (const HostError& error) {
        const std::string expected = "open " + Path(c.path) + ": " + c.message;
        EXPECT_EQ(std::string(error.what()), expected);
        return {"", error.number()};
      }
    };
    const std::pair<std::string, int> expected{c.bytes, c.number};
    EXPECT_EQ(outcome([&] { return HostFile::OpenItem(library_, Path(c.path)); }), expected)
        << c.path;
    if (c.path.starts_with("one/") && c.path.find('/', 4) == std::string::npos) {
      EXPECT_EQ(outcome([&] { return HostFile::OpenItemIn(library_, one, c.path.substr(4)); }),
                expected)
          << c.path << " in the directory";
    }
  }
}

// Without a library nothing is an item; the current directory is one as "".
TEST_F(ItemOpenTest, TheLibraryDecidesWhatIsAnItem) {
  EXPECT_THROW(HostFile::OpenItem(ItemLibrary(), Path("one/ITEM.TXT")), HostError);
  ChangeTo("one");
  const ItemLibrary here({""});
  HostFile file = HostFile::OpenItem(here, "ITEM.TXT");
  EXPECT_EQ(ReadRest(file), "item");
  EXPECT_EQ(file.path(), "ITEM.TXT");
  EXPECT_THROW(HostFile::OpenItem(here, "SHARED.TXT"), HostError);
}

}  // namespace
}  // namespace nelk
