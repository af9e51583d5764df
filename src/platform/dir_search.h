// The directory search on Linux: the ordinary files of one directory with one extension, by DOS name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_handle.h"
#include "platform/dos_files.h"

namespace nelk {

/// A file the search found.
struct FoundFile {
  std::string name;      // its DOS name, in capitals
  std::string hostName;  // the name on disk, which the DOS name opens
};

/// What a search of one directory found.
struct DirSearchResult {
  /// The matching ordinary files with DOS names, in the order of those
  /// names (so the same directory gives the same order on every file system).
  std::vector<FoundFile> files;
  /// The host names (as on disk) of matching ordinary files that have no DOS
  /// name of their own: longer than 8.3, two dots, characters a DOS name
  /// cannot hold, or the same capitals as another entry that a DOS name
  /// opens instead. Sorted like names.
  std::vector<std::string> misfits;
  /// The directory as the search opened it (none when it could not be
  /// read), so that its files are opened relative to it without a second
  /// lookup of its path.
  DirectoryHandle directory;
};

/// True for a DOS file name: a base of 1 to 8 characters, optionally a dot
/// and an extension of at most 3, no blanks, control characters or any of
/// " * + , . / : ; < = > ? [ \ ] | inside base or extension.
bool IsDosName(std::string_view name);

/// Searches a DOS directory ("" is the current directory) for its ordinary
/// files whose extension is extension (a to z matched whatever their case):
/// regular files and links to them; no directories, no special files (FIFOs,
/// sockets, devices) and no hidden files (names beginning with a dot). A
/// directory that does not exist or cannot be read gives an empty result.
DirSearchResult SearchDirectory(const DosDrives& drives, std::string_view directory,
                                std::string_view extension);

/// True when the DOS name is an existing ordinary file (a link to one
/// included).
bool OrdinaryFileExists(const DosDrives& drives, std::string_view dosName);

}  // namespace nelk
