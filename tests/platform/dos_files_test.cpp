// Tests of DOS names on Linux: lookup without regard to case, drives, dates and directories.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "drive_scratch_test.h"
#include "platform/host_file.h"

namespace nelk {
namespace {

using namespace std::string_literals;

// Checks how DOS paths become host paths, and the calls that rest on this: names for new files,
// existence, dates, drives and the current directory. The fixture lays out a small tree in mixed
// case and makes the scratch directory the root of drive C; the tests then compare lookups with
// the names on disk. Drive roots, TZ and the working directory belong to the whole process, so a
// test sets the ones it depends on before the call. Normal resolves "." and ".." and doubled
// separators in the text alone, without asking the disk, so that equal paths compare equal.
std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

// Directories and file are all in mixed case, so a lookup that ignored case only in the last
// component would fail.
class DosFilesTest : public DriveScratchTest {
 protected:
  void SetUp() override {
    DriveScratchTest::SetUp();
    MakeDir("Srv/BBS");
    MakeFile("Srv/BBS/Texts.Txt", "text\r\n");
    SetDrive('C', "");
  }
  // Carries the current drive, C at first. Tests that change it over several cases use a fresh
  // object for each.
  DosDrives drives_;
};

TEST_F(DosFilesTest, FindsEveryComponentWhateverItsCase) {
  struct Case {
    std::string dos;
    std::string host;  // below the scratch directory
  };
  const Case kCases[] = {
      {"C:\\SRV\\bbs\\texts.txt", "Srv/BBS/Texts.Txt"},
      {"\\srv/BbS/TEXTS.TXT", "Srv/BBS/Texts.Txt"},
      {"c:/Srv/BBS/Texts.Txt", "Srv/BBS/Texts.Txt"},
      {"C:srv\\bbs\\texts.txt", "Srv/BBS/Texts.Txt"},  // drive without separator: its root
      {"\\\\srv\\\\bbs\\texts.txt\\", "Srv/BBS/Texts.Txt"},
      {"\\srv\\.\\bbs\\..\\BBS\\texts.txt", "Srv/BBS/Texts.Txt"},
      {"\\srv\\bbs\\..\\..\\srv\\bbs", "Srv/BBS"},
      {"\\srv\\new\\File.txt", "Srv/new/File.txt"},  // missing parts kept as written
      {"\\", ""},
      {"C:", ""},
  };
  for (const Case& c : kCases) {
    // Normalised first, because a result may still hold the "." and ".." of the DOS path.
    EXPECT_EQ(Normal(HostPath(drives_, c.dos)), Path(c.host)) << c.dos;
  }
}

TEST_F(DosFilesTest, RelativeNamesStartAtTheWorkingDirectory) {
  ChangeTo("Srv");
  // A relative name gives a relative host path, with each existing part in the host's spelling.
  EXPECT_EQ(HostPath(drives_, "bbs\\TEXTS.txt"), "BBS/Texts.Txt");
  EXPECT_EQ(Normal(HostPath(drives_, "..\\srv\\bbs")), "../Srv/BBS");
  // The existing directory keeps its own case; only the new last name goes to capitals.
  EXPECT_EQ(HostPathForCreate(drives_, "bbs\\new.log"), "BBS/NEW.LOG");
}

TEST_F(DosFilesTest, PrefersTheExactName) {
  MakeFile("readme", "");
  MakeFile("README", "");
  MakeFile("ReadMe", "");
  for (const std::string name : {"readme", "README", "ReadMe"}) {
    EXPECT_EQ(HostPath(drives_, "\\" + name), Path(name));
  }
  // With no exact match any of the three is a right answer, so the test fixes no order among them.
  const std::string other = HostPath(drives_, "\\rEADME");
  EXPECT_TRUE(other == Path("readme") || other == Path("README") || other == Path("ReadMe"));
}

TEST_F(DosFilesTest, FoldsOnlyAToZ) {
  MakeFile("\x84x.txt", "");  // a code-page letter that has a capital elsewhere
  MakeFile("a[b", "");
  // Only the X is folded here. 0x8E in the next line is the CP437 capital of 0x84, yet it is not
  // matched and comes back as written.
  EXPECT_EQ(HostPath(drives_, "\\\x84X.TXT"), Path("\x84x.txt"));
  EXPECT_EQ(HostPath(drives_, "\\\x8EX.TXT"), Path("\x8EX.TXT"));
  // "[" and "{" differ by 0x20, just as a capital and its small letter do; folding that bit
  // without checking for a letter would take one for the other.
  EXPECT_EQ(HostPath(drives_, "\\A{B"), Path("A{B"));
  EXPECT_EQ(HostPath(drives_, "\\A[B"), Path("a[b"));
}

// A UTF-8 DIR.FIL's paths reach the lookup in CP437, as its text is read:
// they find the names the host holds in UTF-8; a CP437 name is found as it is.
TEST_F(DosFilesTest, FindsUtf8HostNamesByTheirCp437Form) {
  MakeDir("K\xC3\xA4se");                   // "Käse" as a shell names it
  MakeFile("Caf\xC3\xA9 \xE2\x80\x93 Men\xC3\xBC.txt", "");  // "Café – Menü.txt"
  MakeFile("\x84pfel", "");                  // a CP437 name stays a CP437 name
  EXPECT_EQ(HostPath(drives_, "\\k\x84se"), Path("K\xC3\xA4se"));
  // 0x82 and 0x81 are é and ü in CP437. The code page has no en dash, so the host's name is found
  // by a plain "-".
  EXPECT_EQ(HostPath(drives_, "\\CAF\x82 - MEN\x81.TXT"), Path("Caf\xC3\xA9 \xE2\x80\x93 Men\xC3\xBC.txt"));
  EXPECT_EQ(HostPath(drives_, "\\K\xC3\xA4SE"), Path("K\xC3\xA4se"));  // raw UTF-8 as before
  EXPECT_EQ(HostPath(drives_, "\\\x84PFEL"), Path("\x84pfel"));
  EXPECT_EQ(HostPath(drives_, "\\k?se"), Path("k?se"));  // "?" is no wildcard
}

TEST_F(DosFilesTest, CreatesNewNamesInCapitals) {
  struct Case {
    std::string dos;
    std::string host;
  };
  // Only the last component is put in capitals: "missing" stays as written although X.LOG does
  // not. The byte 0x84 is kept, as only A to Z have capitals here.
  const Case kCases[] = {
      {"\\srv\\bbs\\newlog.txt", "Srv/BBS/NEWLOG.TXT"},
      {"\\srv\\bbs\\texts.TXT", "Srv/BBS/Texts.Txt"},  // exists: its own name
      {"\\srv\\bbs\\n\x84w.log", "Srv/BBS/N\x84W.LOG"},
      {"\\srv\\missing\\x.log", "Srv/missing/X.LOG"},
      {"\\srv\\bbs\\", "Srv/BBS"},
  };
  for (const Case& c : kCases) EXPECT_EQ(HostPathForCreate(drives_, c.dos), Path(c.host)) << c.dos;
}

TEST_F(DosFilesTest, DrivesMapToTheirDirectories) {
  // Undoes the fixture's mapping: without the variable, or with an empty one, drive C is the
  // host's root.
  unsetenv("NELK_DRIVE_C");
  EXPECT_EQ(DriveRoot('C'), "/");
  EXPECT_EQ(HostPath(drives_, "C:\\NELK-NO-SUCH-DIR\\TEXTS"), "/NELK-NO-SUCH-DIR/TEXTS");
  EXPECT_EQ(HostPath(drives_, "\\nelk-no-such-dir"), "/nelk-no-such-dir");
  setenv("NELK_DRIVE_C", "", 1);
  EXPECT_EQ(DriveRoot('c'), "/");

  MakeDir("D/Files");
  SetDrive('D', "D");
  EXPECT_EQ(DriveRoot('d'), Path("D"));
  EXPECT_EQ(HostPath(drives_, "d:\\files\\x"), Path("D/Files/x"));
  // A path that starts with a separator but names no drive belongs to the current drive, now D.
  drives_.currentDrive = 'D';
  EXPECT_EQ(HostPath(drives_, "\\FILES"), Path("D/Files"));
}

TEST_F(DosFilesTest, FileExistsOnlyForReadableFiles) {
  MakeFifo("Srv/BBS/Fifo.txt");
  MakeLink("/dev/zero", "Srv/BBS/Zero.txt");
  MakeLink(Path("Srv/BBS/Texts.Txt"), "Srv/BBS/Link.txt");
  struct Case {
    std::string name;
    int exists;
  };
  // -1 means the file is there, 0 that it is not. A name ends at its first NUL, so
  // "texts.txt\0junk" is found, while a leading NUL leaves an empty name. The s suffix keeps the
  // bytes after the NUL in the string.
  const Case kCases[] = {
      {"\\srv\\bbs\\texts.txt", -1},
      {"\\srv\\bbs\\texts.txt\0junk"s, -1},
      {"C:\\SRV\\BBS\\TEXTS.TXT\0"s, -1},
      {"\\SRV\\BBS", 0},
      {"\\srv\\bbs\\fifo.txt", 0},  // a FIFO or a device is not there
      {"\\srv\\bbs\\zero.txt", 0},
      {"\\srv\\bbs\\link.txt", -1},
      {"\\srv\\bbs\\missing.txt", 0},
      {"\\srv\\bbs\\texts.txt\\more", 0},
      {"", 0},
      {"\0\\srv\\bbs\\texts.txt"s, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(FileExists(drives_, c.name), c.exists) << c.name;
  if (PermissionsApply()) {
    // The file is there but cannot be read, which counts as not there.
    MakeFile("Locked.txt", "x");
    ASSERT_EQ(chmod(Path("Locked.txt").c_str(), 0), 0);
    EXPECT_EQ(FileExists(drives_, "\\locked.txt"), 0);
  }
}

// Sets TZ for one test and puts it back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // Copied into a string, since the setenv below may make the pointer from getenv invalid.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // A copy would put TZ back a second time, perhaps while another zone is in force.
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;
  ~TimeZone() {
    // An unset TZ is not the same as an empty one: unset means the system's own zone, empty means
    // UTC.
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set at all.
  std::optional<std::string> saved_;
};

TEST_F(DosFilesTest, GetFileDateGivesTheLocalDate) {
  // Eleven hours east of UTC, half past midnight local is the day before in UTC.
  const TimeZone zone("NLK-11");
  // tm counts years from 1900 and months from 0, so this is 1 December 1988, 00:30. In UTC that is
  // 30 November, 13:30, so a date taken in UTC would give month 11 and day 30.
  std::tm when{};
  when.tm_year = 1988 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 1;
  when.tm_min = 30;
  // Lets mktime decide whether summer time applies.
  when.tm_isdst = -1;
  const std::time_t stamp = std::mktime(&when);
  MakeFile("Dated.txt", "x");
  const timespec times[2] = {{stamp, 0}, {stamp, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path("Dated.txt").c_str(), times, 0), 0);

  const FileDate date = GetFileDate(drives_, "\\DATED.TXT\0"s);
  EXPECT_EQ(date.month, 12);
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(date.year, 1988);
  // The open file tells the same date, with no lookup by name.
  const FileDate opened = HostFile::OpenHostPath(Path("Dated.txt")).Date();
  EXPECT_EQ(opened.month, 12);
  EXPECT_EQ(opened.day, 1);
  EXPECT_EQ(opened.year, 1988);

  const FileDate missing = GetFileDate(drives_, "\\missing.txt");
  // Month -1 marks a file that was not found; day and year are then 0.
  EXPECT_EQ(missing.month, -1);
  EXPECT_EQ(missing.day, 0);
  EXPECT_EQ(missing.year, 0);
}

TEST_F(DosFilesTest, GetDriveAndSelectDrive) {
  struct Case {
    std::string select;
    char drive;  // current drive afterwards, from C
  };
  // Only the first character counts, and only if it is a letter: "z\x" selects Z, while "1", ":"
  // and an empty text leave C.
  const Case kCases[] = {{"d", 'D'}, {"E:", 'E'}, {"z\\x", 'Z'}, {"1", 'C'}, {"", 'C'}, {":", 'C'}};
  for (const Case& c : kCases) {
    DosDrives drives;
    SelectDrive(drives, c.select);
    EXPECT_EQ(drives.currentDrive, c.drive) << c.select;
    std::string text = "x:\\dir";
    // Writes the letter over the first character and leaves the rest; an empty text has no
    // character to replace and stays empty.
    GetDrive(drives, text);
    EXPECT_EQ(text, std::string(1, c.drive) + ":\\dir");
  }
  std::string empty;
  GetDrive(drives_, empty);
  EXPECT_EQ(empty, "");
}

TEST_F(DosFilesTest, CurrentDirComesBackThroughChangeDir) {
  const std::string longName(60, 'L');
  std::string deepHost = "drive";
  std::string deepDos;
  // Six names of 60 characters and five separators make a DOS path of 365 characters, which a
  // short fixed buffer would cut off.
  for (int i = 0; i < 6; ++i) {
    deepHost += "/" + longName;
    deepDos += (deepDos.empty() ? "" : "\\") + longName;
  }
  MakeDir("drive/Sub/Deep");
  MakeDir(deepHost);
  MakeDir("outside/Place");
  std::filesystem::create_directory_symlink(Path("drive"), Path("link"));

  struct Case {
    std::string driveRoot;  // below the scratch directory
    std::string cwd;        // below the scratch directory
    std::string dir;        // GetCurrentDir
  };
  // A directory outside the drive's root is given by climbing from that root: from drive/Sub/Deep
  // it takes three ".." to reach the scratch directory.
  const Case kCases[] = {
      {"drive", "drive", ""},
      {"drive", "drive/Sub", "Sub"},
      {"drive", "drive/Sub/Deep", "Sub\\Deep"},
      {"drive", deepHost, deepDos},
      {"drive", "outside/Place", "..\\outside\\Place"},
      {"drive", "", ".."},
      {"link", "drive/Sub", "Sub"},  // a root reached through a symbolic link
      {"link", "outside", "..\\outside"},
      {"drive/Sub/Deep", "outside/Place", "..\\..\\..\\outside\\Place"},
  };
  for (const Case& c : kCases) {
    SetDrive('C', c.driveRoot);
    ChangeTo(c.cwd);
    EXPECT_EQ(GetCurrentDir(drives_), c.dir) << c.cwd;
    // Leaves the directory first, so that the check below passes only if ChangeDir really goes
    // back.
    ASSERT_EQ(chdir("/"), 0);
    // The text from GetCurrentDir has no leading separator; with one added it is read from the
    // drive's root, and an empty text gives the root itself.
    EXPECT_EQ(ChangeDir(drives_, "\\" + c.dir), 0) << c.dir;
    EXPECT_EQ(CurrentDirectoryPath(), Path(c.cwd)) << c.dir;
  }
}

TEST_F(DosFilesTest, CurrentDirOnTheHostRootDrive) {
  unsetenv("NELK_DRIVE_C");
  ChangeTo("Srv/BBS");
  // With "/" as the drive's root, the expected text is the whole host path without its first
  // slash.
  std::string expected = Path("Srv/BBS").substr(1);
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(GetCurrentDir(drives_), expected);
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(GetCurrentDir(drives_), "");
}

TEST_F(DosFilesTest, ChangeDirChangesOnlyOnSuccess) {
  MakeDir("drive/Sub/Deep");
  MakeFile("drive/Sub/file.txt", "x");
  MakeDir("other/Dir");
  SetDrive('C', "drive");
  SetDrive('D', "other");
  struct Case {
    std::string path;
    int result;
    std::string cwd;  // below the scratch directory afterwards, starting from drive
    char drive;       // current drive afterwards, from C
  };
  // Each case starts in drive with C current. ".." may climb above the drive's root, "D:" alone
  // goes to the root of D, and a failed change to "d:\missing" leaves both the directory and the
  // current drive as they were.
  const Case kCases[] = {
      {"sub", 0, "drive/Sub", 'C'},
      {"SUB\\deep", 0, "drive/Sub/Deep", 'C'},
      {"C:\\SUB\\..\\sub\\DEEP", 0, "drive/Sub/Deep", 'C'},
      {"\\sub\0junk"s, 0, "drive/Sub", 'C'},
      {"..", 0, "", 'C'},
      {"d:\\dir", 0, "other/Dir", 'D'},
      {"D:", 0, "other", 'D'},
      {"\\missing", 1, "drive", 'C'},
      {"\\sub\\file.txt", 1, "drive", 'C'},
      {"d:\\missing", 1, "drive", 'C'},
      {"", 1, "drive", 'C'},
  };
  for (const Case& c : kCases) {
    ChangeTo("drive");
    // A new object for each case, so that a change to D does not carry over into the next.
    DosDrives drives;
    EXPECT_EQ(ChangeDir(drives, c.path), c.result) << c.path;
    EXPECT_EQ(CurrentDirectoryPath(), Path(c.cwd)) << c.path;
    EXPECT_EQ(drives.currentDrive, c.drive) << c.path;
  }
  if (PermissionsApply()) {
    MakeDir("drive/Locked");
    // Mode 0600 lacks the search bit, which chdir needs even from the directory's owner.
    ASSERT_EQ(chmod(Path("drive/Locked").c_str(), 0600), 0);
    ChangeTo("drive");
    EXPECT_EQ(ChangeDir(drives_, "\\locked"), 1);
    EXPECT_EQ(CurrentDirectoryPath(), Path("drive"));
    ASSERT_EQ(chmod(Path("drive/Locked").c_str(), 0700), 0);
  }
}

}  // namespace
}  // namespace nelk
