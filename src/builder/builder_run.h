// The build run: every directory searched, its items read and their records written to BASE.FIL.
#pragma once

#include "builder/builder_screen.h"
#include "builder/index_writer.h"
#include "builder/item_lines.h"
#include "platform/dos_files.h"

namespace nelk {

/// What a build run works with.
struct BuildContext {
  DosDrives drives;
  BuilderScreen* screen = nullptr;
  /// The highest record number the index may reach (smaller in tests).
  int lastRecordNumber = kLastRecordNumber;
  /// Only error rows, the summary and "Done." on the screen (-Q).
  bool quiet = false;
  /// The new index written even where the old one would be kept (-F).
  bool force = false;
};

/// The most records the door loads from BASE.FIL; a run that writes more
/// warns in NELKKEY.LOG.
inline constexpr size_t kDoorLoadedRecords = 1104;

/// How a build run that came to its end went.
struct BuildOutcome {
  bool errorLogged = false;  // an error row went to NELKKEY.LOG (warnings aside)
  bool indexKept = false;    // the old BASE.FIL was kept, the new index dropped
};

/// Thrown when SIGINT, SIGTERM or SIGHUP arrives during a run; the new index
/// is then dropped and the old one stays.
struct BuildInterrupted {
  int signal;
};

/// Rebuilds BASE.FIL in the current directory: the directories of DIR.FIL
/// (or the current directory alone when there is none), each searched for
/// item files of the mode, their names shown and counted, their first two
/// lines read and a record written for every item with keywords; problems
/// the sysop must look at go to NELKKEY.LOG; the new index takes the old
/// one's place when every directory is done, and the summary ends the run.
/// What the index cuts (long keyword lines, directories past 1100 names,
/// records past the door's) is logged as a warning. Unless forced, the old
/// BASE.FIL is kept, and the summary and NELKKEY.LOG say why instead of
/// "Done.", when a directory could not be opened (missing, unreadable, no
/// directory) or when the new index would hold no record while the old one
/// holds some: a library out of sight must not empty the index. Throws
/// HostError for any failure (the old BASE.FIL is then as it was),
/// BuildInterrupted on a signal.
BuildOutcome RunBuild(const BuildContext& context, ItemMode mode);

}  // namespace nelk
