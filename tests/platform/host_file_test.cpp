// Tests of host files and host errors: reading by DOS name, appending, error numbers.
#include "platform/host_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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
  static std::string ReadRest(HostFile& file) {
    std::string bytes;
    char buffer[4];
    while (const size_t n = file.Read(buffer, sizeof buffer)) bytes.append(buffer, n);
    return bytes;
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

}  // namespace
}  // namespace nelk
