// The builder's fixed texts: banner, help, status row, counters, log lines and summary.
#pragma once

#include <string>
#include <string_view>

namespace nelk {

/// Row 1 (the program, its version and further right its maker) and row 2.
inline constexpr std::string_view kBannerRow =
    "NELKKEY v3.0                                      the nelk authors";
inline constexpr std::string_view kNoticeRow = "Index builder for the NELK text database door";

/// The help screen, rows 4 and 6 on.
inline constexpr std::string_view kHelpRow4 =
    "Utility program for Nelk Archive v5.0, also known as NELK (tm)";
inline constexpr std::string_view kHelpRows[] = {
    "NELKKEY v3.0 supports three switches:  -SDA  -Q  -F",
    "Use the -SDA switch when you want to use .SDA textfiles",
    "instead of .TXT files.",
    "Use the -Q switch to show only errors and the summary (for cron).",
    "Use the -F switch to write BASE.FIL anyway when a directory cannot be opened",
    "or the new index would be empty: without it the old BASE.FIL is kept.",
    "",
    "Run NELKKEY in the index directory: it indexes the directories listed in",
    "DIR.FIL there (without DIR.FIL the index directory itself) into BASE.FIL",
    "and logs what needs a look in NELKKEY.LOG.",
};

/// Status row texts without a variable part.
inline constexpr std::string_view kBuildingText = "Building BASE.FIL                         ";
inline constexpr std::string_view kClosingText = "Closing BASE.FIL";

/// The summary lines.
inline constexpr std::string_view kTextfileErrorsLine =
    "Error(s) occured while reading textfiles. Please check NELKKEY.LOG";
inline constexpr std::string_view kDirFileErrorsLine =
    "Error(s) occured while reading file DIR.FIL. Please check NELKKEY.LOG";
inline constexpr std::string_view kDoneLine = "Done.";
/// The last line of a run that kept the old index.
inline constexpr std::string_view kForceHintLine = "Run nelkkey -F to write the new index anyway.";

/// A number as the builder shows it: the sign position, the digits, a blank.
std::string BuilderNumber(long long value);

/// Row 21 while an item file is read: "Reading: ", path, name, 25 blanks,
/// made in text, whose room serves one item after another.
void SetReadingText(std::string& text, std::string_view path, std::string_view name);
/// Row 21 for a directory without item files: the path and 10 blanks.
std::string EmptyDirectoryText(std::string_view path);
/// Row 21 for an item without keywords: the name padded to 60 with blanks.
std::string NoTextfileText(std::string_view name);
/// Row 23: "Items in this dir: " and the number of names.
std::string ItemsInDirText(int count);
/// Row 24: "Total items found: " and the running total.
std::string TotalItemsText(int total);

/// The current directory, which the run indexes when it holds no DIR.FIL, as
/// the messages name it: its host path (empty when it cannot be read) and
/// why it is the one indexed.
std::string CurrentDirectoryName(std::string_view hostPath);

/// NELKKEY.LOG lines.
std::string EmptyDirectoryLogLine(std::string_view path);
std::string NoTextfileLogLine(std::string_view path, std::string_view name);
std::string MisfitLogLine(std::string_view path, std::string_view hostName);
std::string StrayLinkLogLine(std::string_view path, std::string_view hostName);
std::string NotRegularLogLine(std::string_view path, std::string_view hostName);

/// NELKKEY.LOG warnings: what the index cuts, with the numbers.
std::string LongKeywordsLogLine(std::string_view path, std::string_view name, size_t stored);
std::string CutDirectoryLogLine(std::string_view path, size_t found, size_t kept);
std::string TooManyRecordsLogLine(int written, size_t loaded);

/// Why the old BASE.FIL was kept, on the screen and in NELKKEY.LOG: a
/// directory that could not be opened (as the run names it, its host path,
/// the host's reason), or a new index of no record beside an old one of some.
std::string KeptForDirectoryLine(std::string_view directory, std::string_view hostPath,
                                 std::string_view reason);
std::string KeptForEmptyIndexLine(unsigned long long oldRecords);

}  // namespace nelk
