// Tests of reading item files ahead: the host asked for a file of the library, and what it read.
#include "platform/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/held_directory.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

constexpr size_t kPages = 64;

// How many of the file's pages are in memory.
size_t PagesInMemory(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, kPages * page, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return 0;
  std::vector<unsigned char> held(kPages);
  size_t count = 0;
  if (mincore(map, kPages * page, held.data()) == 0) {
    for (const unsigned char h : held) count += h & 1;
  }
  munmap(map, kPages * page);
  return count;
}

// Writes a file of kPages pages to storage and drops it from memory; false
// when the file system keeps it there anyway (one held in memory only).
bool WriteCold(const ScratchDir& dir, const std::string& name) {
  const std::string path =
      dir.WriteFile(name, std::string(kPages * static_cast<size_t>(sysconf(_SC_PAGESIZE)), 'x'));
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
  return PagesInMemory(path) == 0;
}

// By its path, and by its name in its directory held open.
TEST(ReadAhead, TheHostReadsAFileOfTheLibraryIntoMemory) {
  ScratchDir dir;
  for (const std::string name : {"ITEM.TXT", "HELD.TXT"}) {
    if (!WriteCold(dir, "lib/" + name)) GTEST_SKIP() << "the file system keeps files in memory";
    const ItemLibrary library({dir.PathOf("lib")});
    const HeldDirectory held = HeldDirectory::Open(dir.PathOf("lib"));
    const std::string path = dir.PathOf("lib/" + name);
    ReadAhead(library, path, 1ULL << 30, name == "HELD.TXT" ? held.fd() : -1);
    // The host reads on its own time; this waits generously for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PagesInMemory(path) < kPages && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(kPages, PagesInMemory(path)) << name;
  }
}

// Whatever a path names, the asking returns at once and throws nothing: a
// FIFO without a writer, a link, a path outside the library, a device.
TEST(ReadAhead, NeverWaitsForWhatIsNoFileOfTheLibrary) {
  ScratchDir dir;
  dir.WriteFile("lib/ITEM.TXT", "text\r\n");
  dir.WriteFile("elsewhere/ITEM.TXT", "text\r\n");
  const ItemLibrary library({dir.PathOf("lib")});
  for (const std::string& path :
       {dir.MakeFifo("lib/FIFO"), dir.MakeLink(dir.PathOf("elsewhere/ITEM.TXT"), "lib/LINK"),
        dir.PathOf("elsewhere/ITEM.TXT"), dir.PathOf("lib/MISSING"), dir.MakeDir("lib/DIR"),
        std::string("/dev/zero")}) {
    EXPECT_NO_THROW(ReadAhead(library, path, 1 << 20)) << path;
  }
  EXPECT_NO_THROW(ReadAhead(library, dir.PathOf("lib/ITEM.TXT"), 0));
}

TEST(ReadAhead, CountsTheBlocksTheThreadHadReadFromStorage) {
  ScratchDir dir;
  if (!WriteCold(dir, "ITEM.TXT")) GTEST_SKIP() << "the file system keeps files in memory";
  const int fd = open(dir.PathOf("ITEM.TXT").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<char> block(kPages * static_cast<size_t>(sysconf(_SC_PAGESIZE)));
  const uint64_t before = BlocksReadByThisThread();
  ASSERT_GT(pread(fd, block.data(), block.size(), 0), 0);
  const uint64_t cold = BlocksReadByThisThread();
  ASSERT_GT(pread(fd, block.data(), block.size(), 0), 0);
  close(fd);
  EXPECT_GT(cold, before);                     // read from storage
  EXPECT_EQ(cold, BlocksReadByThisThread());  // found in memory
}

}  // namespace
}  // namespace nelk
