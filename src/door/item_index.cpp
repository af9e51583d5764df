// The door's side of the database: the directory list, the keywords in memory, item paths.
#include "door/item_index.h"

#include <utility>

#include "door/call.h"
#include "door/exit_door.h"
#include "door/failure_report.h"
#include "door/field_reader.h"
#include "door/log.h"
#include "door/operator_file.h"
#include "platform/host_error.h"
#include "shared/bytes.h"

namespace nelk {
namespace {

// A running count goes out after every 25th record: an index of 60 records sends 25 and 50 from
// the loop, then 60 with a line end once loading is done.
constexpr size_t kProgressStep = 25;

// Ends the door on the index, which failed for reason.
[[noreturn]] void IndexFatal(Call& call, std::string_view reason) {
  const std::string text = "NO OR BAD FILE " + call.state.indexPath + ", Program aborted";
  WriteLog(call, text);
  SendText(call.io, std::string(kLineEnd) + text);
  ReportFailure(call, AbsoluteHostPath(HostPath(call.drives, call.state.indexPath)), reason);
  ExitDoor(call, kExitFatal);
}

// The leading CR puts the cursor back at the start of the line, so each count overwrites the one
// before; only the last call passes a line end.
void SendItemCount(Call& call, size_t count, std::string_view end) {
  SendText(call.io, "\rITEMS:" + FormatNumber(static_cast<long long>(count)) + std::string(end));
}

// Reads exactly one record's bytes at its offset; false past the end.
bool ReadRecordBytes(HostFile& file, size_t n, std::string& bytes) {
  bytes.assign(kRecordSize, ' ');
  // The file is shared by the loader and every later record read, so its position is set anew each
  // time.
  file.Seek(RecordOffset(n));
  size_t got = 0;
  // One read may give fewer bytes than asked for, so reading goes on until the record is full or a
  // read gives nothing.
  while (got < kRecordSize) {
    const size_t read = file.Read(bytes.data() + got, kRecordSize - got);
    if (read == 0) break;
    got += read;
  }
  return got == kRecordSize;
}

}  // namespace

void LoadDirectoryList(Call& call) {
  DirectoryList& list = call.directories;
  const std::string name = call.state.indexDirectory + "DIR.FIL";
  // Emptied before the existence check, so without DIR.FIL the list is absent and holds no
  // entries.
  list = DirectoryList{};
  if (FileExists(call.drives, name) == 0) return;
  // Set before any line is parsed: a DIR.FIL without one usable line still counts as present, and
  // then no stored letter fits.
  list.present = true;
  OperatorFile file(call.drives, name);
  FieldReader lines(file.lines(), kDirectoryLineBytes, LogCutLines(call, name));
  std::string line;
  // A line that does not parse takes no number, so directory k is the k-th line that parsed, not
  // line k of the file.
  while (list.count() < kMaxDoorDirectories && lines.ReadLine(line)) {
    if (std::optional<DirectoryEntry> entry = ParseDirectoryLine(line)) {
      list.entries.push_back(std::move(*entry));
    }
  }
}

void LoadItemIndex(Call& call) {
  ItemIndex& index = call.index;
  index = ItemIndex{};
  try {
    index.file.emplace(HostFile::OpenForRead(call.drives, call.state.indexPath));
    // The records are read in one pass: a block at a time, not one read each.
    const uint64_t records = std::min<uint64_t>(index.file->Size() / kRecordSize, kMaxItems);
    std::string block(records * kRecordSize, ' ');
    index.file->Seek(0);
    size_t got = 0;
    while (got < block.size()) {
      const size_t read = index.file->Read(block.data() + got, block.size() - got);
      if (read == 0) break;
      got += read;
    }
    // Only records read in full are taken: if reading ends halfway through record 3, records 1 and
    // 2 are kept.
    for (size_t n = 1; n * kRecordSize <= got; ++n) {
      const IndexRecord record =
          DecodeRecord(std::string_view(block).substr(RecordOffset(n), kRecordSize));
      // Keywords and names grow together, so entry n - 1 of both belongs to record n.
      index.keywords.push_back(FoldedCase(TrimRight(record.keywords)));
      index.names.push_back(TrimRight(record.key));
      if (n % kProgressStep == 0) SendItemCount(call, n, "");
    }
  } catch (const HostError& error) {
    // This does not return, so the final count below is sent only after a complete load.
    IndexFatal(call, error.reason());
  }
  SendItemCount(call, index.itemCount(), kLineEnd);
}

IndexRecord ReadIndexRecord(Call& call, size_t n) {
  if (!call.index.file) {
    throw HostError(error_number::kBadFileNameOrNumber, "BASE.FIL is not open");
  }
  std::string bytes;
  if (!ReadRecordBytes(*call.index.file, n, bytes)) {
    throw HostError(error_number::kInputPastEnd, "BASE.FIL: record " + std::to_string(n) +
                                                     " lies past the end of the file");
  }
  return DecodeRecord(bytes);
}

ItemPath ItemPathOf(const Call& call, std::string_view storedName) {
  const DirectoryList& list = call.directories;
  if (!list.present) return {call.state.indexDirectory + std::string(storedName)};
  // The first character is the directory letter, not part of the file name; an empty name is
  // tested first, as it has no character to drop.
  std::string fileName(storedName.empty() ? storedName : storedName.substr(1));
  const int number = storedName.empty() ? 0 : DirectoryNumber(storedName.front());
  // With 3 directories, a letter numbered 4 gives the bare file name, letterFits false and
  // directory 0.
  if (number < 1 || static_cast<size_t>(number) > list.count()) return {std::move(fileName), false};
  const auto directory = static_cast<size_t>(number);
  return {list.entries[directory - 1].path + fileName, true, directory};
}

void ReportLetterMismatch(Call& call) {
  LocalPrint(call.io, std::string(kLineEnd) + "ERROR: File BASE.FIL not compatible with file DIR.FIL");
  LocalPrint(call.io, std::string(kLineEnd) + "Run NELKKEY or delete file DIR.FIL");
  WriteLog(call, "ERROR: FILE BASE.FIL DOES NOT MATCH FILE DIR.FIL");
  WriteLog(call, "       RUN NELKKEY OR DELETE FILE DIR.FIL, SEE MANUAL");
}

std::string ResolveItemPath(Call& call, std::string_view storedName) {
  ItemPath path = ItemPathOf(call, storedName);
  if (!path.letterFits) ReportLetterMismatch(call);
  // The move is spelled out because returning a member of a local variable would copy it.
  return std::move(path.dosPath);
}

ItemLibrary LibraryOfCall(Call& call) {
  const DirectoryList& list = call.directories;
  std::vector<std::string> directories;
  if (!list.present) {
    directories.push_back(call.state.indexDirectory);
  } else {
    // The order of the entries is kept, since a refused directory is named below by its index in
    // this list.
    for (const DirectoryEntry& entry : list.entries) directories.push_back(entry.path);
  }
  ItemLibrary library = LibraryOfDirectories(call.drives, directories);
  for (const RefusedDirectory& refused : library.refused()) {
    WriteLogOnce(call, RefusalText(directories[refused.index], refused));
  }
  return library;
}

}  // namespace nelk
