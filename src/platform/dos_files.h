// DOS names on Linux: drive letters, case-insensitive lookup and the DOS helpers.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace nelk {

/// The DOS view of the file system for one process. Drive letter X maps to
/// "/" unless the environment variable NELK_DRIVE_X names another directory;
/// the current drive starts as C. Both "\" and "/" separate path components;
/// each component of an existing file or directory is found whatever the case
/// of its letters.
struct DosDrives {
  char currentDrive = 'C';
};

/// The host path for a DOS path: a drive letter "X:" maps to that drive's
/// root, a path beginning with a separator to the current drive's root, any
/// other path is relative to the process's current directory. Existing
/// components are matched without regard to case (a to z); components that do
/// not exist are kept as written.
std::string HostPath(const DosDrives& drives, std::string_view dosPath);

/// Like HostPath, for a file about to be created: a last component that does
/// not exist yet is given in capitals.
std::string HostPathForCreate(const DosDrives& drives, std::string_view dosPath);

/// The host path of a DOS path relative to a host directory found already
/// (by HostPath), its components matched as HostPath matches them; so
/// HostPathIn(HostPath(d, dir), name) is HostPath(d, dir + name) when dir
/// ends at a separator (or is a bare drive "X:").
std::string HostPathIn(const std::string& hostDirectory, std::string_view dosPath);

/// A host directory's path and a name in it, with one "/" between them (a
/// directory of "" is the current one: the name alone).
std::string JoinHostPath(const std::string& directory, std::string_view name);

/// The length of the directory part of a DOS path: up to its last separator
/// (included), else its drive "X:", else 0.
size_t DosDirectoryLength(std::string_view dosPath);

/// The host directory of drive letter (either case).
std::string DriveRoot(char letter);

/// -1 when the name is an existing regular file (or a link to one) that can
/// be opened for reading, 0 otherwise: a directory, FIFO, device or socket
/// is not there. The name ends at its first zero byte.
int FileExists(const DosDrives& drives, std::string_view name);

/// The last-write date of a file, in local time.
struct FileDate {
  int month = -1;
  int day = 0;
  int year = 0;
};
/// The file's date; month -1 when the file cannot be opened for reading.
FileDate GetFileDate(const DosDrives& drives, std::string_view name);
/// The local date of a last-write time; month -1 when it has none.
FileDate LocalFileDate(std::time_t modified);

/// Overwrites the first byte of text with the current drive's letter.
void GetDrive(const DosDrives& drives, std::string& text);

/// Makes the drive named by the first byte of text (either case) current.
void SelectDrive(DosDrives& drives, std::string_view text);

/// The current directory relative to the current drive's root, components
/// separated by "\", without a leading "\" (empty at the root). A directory
/// outside the drive's root is given with ".." components, so that changing
/// to "\" followed by it comes back to the same place.
std::string GetCurrentDir(const DosDrives& drives);

/// The process's current directory as the host names it: absolute, symbolic
/// links resolved. Empty when it cannot be read (removed, say).
std::string WorkingDirectory();

/// Changes the process's current directory (a drive letter in the path also
/// makes that drive current). 0 when it changed, 1 when not.
int ChangeDir(DosDrives& drives, std::string_view path);

}  // namespace nelk
