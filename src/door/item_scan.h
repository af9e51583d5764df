// The full-text test of one item file: does one of its lines hold every word?
#pragma once

#include <string>
#include <vector>

#include "platform/host_file.h"

namespace nelk {

/// True when one line of the file (lines as the text-file reader gives them,
/// a to z in capitals) holds every word. Words hold no blank or control byte.
/// A file whose text misses a word is passed over in one pass over its bytes;
/// only a file that has every word somewhere is read line by line. Throws
/// HostError when the file cannot be read.
bool FileHasLineWithAllWords(HostFile& file, const std::vector<std::string>& words);

}  // namespace nelk
