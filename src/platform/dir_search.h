// The directory search on Linux: the items of one directory with one extension, by DOS name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_handle.h"
#include "platform/dos_files.h"
#include "platform/item_library.h"

namespace nelk {

/// A file the search found.
struct FoundFile {
  std::string name;      // its DOS name, in capitals
  std::string hostName;  // the name on disk, which the DOS name opens
};

/// What a search of one directory found.
struct DirSearchResult {
  /// The matching items with DOS names, in the order of those
  /// names (so the same directory gives the same order on every file system).
  std::vector<FoundFile> files;
  /// The host names (as on disk) of matching items that have no DOS
  /// name of their own: longer than 8.3, two dots, characters a DOS name
  /// cannot hold, or the same capitals as another entry that a DOS name
  /// opens instead. Sorted like names.
  std::vector<std::string> misfits;
  /// The host names of matching links that are no items of the library:
  /// leading out of it, to no regular file, or nowhere. Sorted like names.
  std::vector<std::string> strayLinks;
  /// The host names of matching entries that are no files and no links: a
  /// directory, a FIFO, a socket or a device (or an entry gone before it was
  /// examined). Sorted like names.
  std::vector<std::string> notRegular;
  /// The directory as the search opened it (none when it could not be
  /// read, its openError() then telling why), so that its files are opened
  /// relative to it without a second lookup of its path.
  DirectoryHandle directory;
};

/// True for a DOS file name: a base of 1 to 8 characters, optionally a dot
/// and an extension of at most 3, no blanks, control characters or any of
/// " * + , . / : ; < = > ? [ \ ] | inside base or extension.
bool IsDosName(std::string_view name);

/// Searches a DOS directory ("" is the current directory), one of the
/// library's, for its items whose extension is extension (a to z matched
/// whatever their case): regular files, and links to regular files directly
/// in a directory of the library; no directories, no special files (FIFOs,
/// sockets, devices) but as notRegular, no hidden files (names beginning
/// with a dot), and other links only as strayLinks. A directory that does not exist or
/// cannot be read gives an empty result.
DirSearchResult SearchDirectory(const DosDrives& drives, const ItemLibrary& library,
                                std::string_view directory, std::string_view extension);

/// True when the DOS name is an existing ordinary file (a link to one
/// included).
bool OrdinaryFileExists(const DosDrives& drives, std::string_view dosName);

}  // namespace nelk
