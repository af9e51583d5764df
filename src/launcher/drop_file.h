// The caller as a BBS describes it in a drop file: DOOR32.SYS and DOOR.SYS read into one record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nelk {

/// The two drop-file layouts the launcher reads.
///
/// DOOR32.SYS, 11 lines; the launcher reads
///   1  comm type: 0 local, 1 serial, 2 telnet
///   2  comm or socket handle (the open descriptor of the port or socket)
///   6  the caller's real name
///   7  the caller's alias (the name other callers see)
///   9  minutes left for this call
///  10  emulation: 0 ASCII, 1 ANSI (2 and up, the richer ones, read as ANSI)
///  11  the node number (optional)
/// and passes over 3 baud, 4 BBS name, 5 user record, 8 security level.
///
/// DOOR.SYS, the classic 52-line form; the launcher reads
///   1  the port, "COM1:" and so on ("COM0:" a local call)
///   4  the node number
///  10  the caller's full name
///  18  seconds left for this call (read when line 19 holds no number)
///  19  minutes left for this call
///  20  graphics: "GR" ANSI, "NG" or "7E" ASCII ("RIP" read as ANSI)
///  21  lines of the caller's screen (optional)
///  36  the caller's alias (optional; only the 52-line form has it)
/// and passes over the rest (2 baud, 3 parity, 5 DTE rate, 6 to 9 the
/// sysop's switches, 11 location, 12 and 13 phones, 14 password, 15 security
/// level, 16 times on, 17 last call, 22 expert mode, 23 and 24 conferences,
/// 25 expiry, 26 user record, 27 protocol, 28 to 31 transfer counts, 32 birth
/// date, 33 and 34 BBS directories, 35 sysop's name, 37 to 52 further user data).
/// A DOOR.SYS names no descriptor: a call on a port is on standard input and
/// output.
///
/// Lines may end in CR LF or LF; a byte 26 ends the file; lines after the
/// ones read may be missing. The node line is read only for the door's log:
/// one that is missing or holds no whole number from 0 to 32767 gives no node.
enum class DropFormat { kDoor32, kDoorSys };

/// How the caller is connected.
enum class CommType { kLocal, kSerial, kTelnet };

/// What the door needs to know of the caller.
struct DropFile {
  DropFormat format = DropFormat::kDoor32;
  CommType comm = CommType::kLocal;
  long handle = 0;          ///< DOOR32.SYS line 2; 0 for a DOOR.SYS
  std::string realName;     ///< blanks round it removed
  std::string alias;        ///< empty when the file gives none
  int minutesLeft = 0;      ///< whole minutes
  bool ansi = false;
  std::optional<int> screenLength;  ///< only where the file gives a positive one
  std::optional<int> node;          ///< only where the file gives one the door takes

  bool operator==(const DropFile&) const = default;
};

/// The layout a file's name says: DOOR32.SYS or DOOR.SYS in any case, after
/// the last "/" or "\"; nullopt for any other name.
std::optional<DropFormat> FormatOfName(std::string_view path);

/// The layout of a drop file's bytes by their shape: 11 lines (empty lines at
/// the end not counted) with a number on the first is a DOOR32.SYS, a first
/// line "COM<n>" a DOOR.SYS. Throws LauncherError when it is neither.
DropFormat FormatOfShape(std::string_view bytes);

/// Reads a drop file's bytes in the given layout. Throws LauncherError naming
/// the line when a line that is read is missing or holds no valid value.
DropFile ParseDropFile(std::string_view bytes, DropFormat format);

/// Reads the drop file at a path (found whatever the case of its letters),
/// in the layout its name says or else its shape. Throws LauncherError when
/// it cannot be read or is malformed; the message names the path.
DropFile ReadDropFile(std::string_view path);

}  // namespace nelk
