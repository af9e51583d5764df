// Asking the host to read item files into memory before they are read, and what it had to read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/item_library.h"

namespace nelk {

/// Asks the host to read an item file of at most `most` bytes into memory
/// (POSIX_FADV_WILLNEED) and returns without waiting for it, so that its
/// later reading finds it there. Only a regular file directly in a
/// directory of the library as given is asked for; a longer file, a link
/// (resolved when the item is opened), anything else, and every failure ask
/// for nothing, leaving the file to be met by its reading as it is. The
/// file is open only during the call. With directoryFd, an open descriptor
/// of the file's directory (as HostFile::OpenItem takes it), the file is
/// opened by its name there.
void ReadAhead(const ItemLibrary& library, const std::string& hostPath, uint64_t most,
               int directoryFd = -1);

/// How many 512-byte blocks the calling thread has had the host read from
/// storage so far, its own reads and the reading it asked for; what was in
/// memory already counts nothing.
uint64_t BlocksReadByThisThread();

}  // namespace nelk
