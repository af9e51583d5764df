// The builder's fixed texts: banner, help, status row, counters, log lines and summary.
#include "builder/builder_texts.h"

#include "shared/bytes.h"

namespace nelk {
namespace {

constexpr size_t kNamePadding = 60;

// The parts one after another, then that many blanks; made in one allocation,
// as the status row's texts are made once for every item.
std::string Joined(std::initializer_list<std::string_view> parts, size_t blanks = 0) {
  // The sizes are summed first so that the one reserve covers both the parts and the blanks.
  size_t size = blanks;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text.append(part);
  text.append(blanks, ' ');
  return text;
}

}  // namespace

std::string BuilderNumber(long long value) { return FormatNumber(value) + " "; }

// Overwrites the caller's string, whose room is used again for the next item; path and name must
// therefore not point into it. Nothing is put between the two, so an empty path leaves the bare
// name. WriteRow does not clear the row, so the 25 blanks cover the end of a longer text before
// it.
void SetReadingText(std::string& text, std::string_view path, std::string_view name) {
  text.assign("Reading: ").append(path).append(name).append(25, ' ');
}

std::string EmptyDirectoryText(std::string_view path) {
  return Joined({"Empty or illegal directory ", path}, 10);
}

std::string NoTextfileText(std::string_view name) {
  // The test keeps the unsigned subtraction from wrapping for names of 60 characters or more,
  // which get no blanks. A name of 12 gets 48, so the text fills 18 + 60 = 78 columns and covers
  // what the row held.
  const size_t blanks = name.size() < kNamePadding ? kNamePadding - name.size() : 0;
  return Joined({"No NELK textfile: ", name}, blanks);
}

std::string ItemsInDirText(int count) { return "Items in this dir: " + BuilderNumber(count); }

std::string TotalItemsText(int total) { return "Total items found: " + BuilderNumber(total); }

std::string CurrentDirectoryName(std::string_view hostPath) {
  constexpr std::string_view kWhy = "(the current directory, which holds no DIR.FIL)";
  // Returns early also because back() below needs a string that is not empty.
  if (hostPath.empty()) return std::string(kWhy);
  // A slash is added only where the path lacks one: "/bbs" becomes "/bbs/", while the root stays
  // "/".
  return Joined({hostPath, hostPath.back() == '/' ? "" : "/", " ", kWhy});
}

std::string EmptyDirectoryLogLine(std::string_view path) {
  return Joined({"Empty or illegal directory: ", path});
}

std::string NoTextfileLogLine(std::string_view path, std::string_view name) {
  return Joined({"No NELK textfile: ", path, name});
}

std::string MisfitLogLine(std::string_view path, std::string_view hostName) {
  return Joined({"Name does not fit the index: ", path, hostName});
}

std::string StrayLinkLogLine(std::string_view path, std::string_view hostName) {
  return Joined({"Link skipped, not an item of the library: ", path, hostName});
}

std::string NotRegularLogLine(std::string_view path, std::string_view hostName) {
  return Joined({"Not a regular file: ", path, hostName});
}

std::string LongKeywordsLogLine(std::string_view path, std::string_view name, size_t stored) {
  // The 60 is part of the text, so it has to change together with kKeywordsWidth, which
  // BuildRecords tests before it logs this line.
  return Joined({"Warning: keyword line of ", path, name, " holds ", std::to_string(stored),
                 " characters without blanks; only the first 60 are stored and found"});
}

std::string CutDirectoryLogLine(std::string_view path, size_t found, size_t kept) {
  // Needs found to be at least kept, as the difference is unsigned; SearchItems calls it only
  // above the limit. With 1150 found and 1100 kept, 50 are left out.
  return Joined({"Warning: directory ", path, " has ", std::to_string(found),
                 " item files; only the first ", std::to_string(kept), " are indexed, ",
                 std::to_string(found - kept), " left out"});
}

std::string TooManyRecordsLogLine(int written, size_t loaded) {
  return Joined({"Warning: BASE.FIL holds ", std::to_string(written),
                 " records; the door loads only the first ", std::to_string(loaded)});
}

std::string KeptForDirectoryLine(std::string_view directory, std::string_view hostPath,
                                 std::string_view reason) {
  // Without a host path the reason stands alone in the brackets, with no stray colon before it.
  if (hostPath.empty()) {
    return Joined({"BASE.FIL kept: directory ", directory, " cannot be opened (", reason, ")"});
  }
  return Joined(
      {"BASE.FIL kept: directory ", directory, " cannot be opened (", hostPath, ": ", reason, ")"});
}

std::string KeptForEmptyIndexLine(unsigned long long oldRecords) {
  return Joined({"BASE.FIL kept: the new index would hold no record, the old one holds ",
                 std::to_string(oldRecords)});
}

}  // namespace nelk
