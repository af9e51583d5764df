// A scratch directory for one test, removed with everything in it at the end.
#include "support/scratch_dir.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "support/file_bytes.h"

namespace nelk {

// Makes a uniquely named directory, resolves its path once and builds every other path from that
// stored text. The helpers create missing parents themselves, so tests can name nested files
// directly. Failures to create or write throw, while reading, asking for existence and the final
// removal report or ignore them quietly.
ScratchDir::ScratchDir() {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) throw std::runtime_error("no temporary directory: " + error.message());
  std::string pattern = (temp / "nelk-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer, and pattern
  // holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
  }
  path_ = std::filesystem::canonical(pattern, error).string();
  if (error) {
    // The destructor does not run when a constructor throws, so the new, still empty directory is
    // removed here.
    std::filesystem::remove(pattern, error);
    throw std::runtime_error("cannot resolve " + pattern);
  }
}

ScratchDir::~ScratchDir() {
  // An exception leaving a destructor would end the process, so errors go here instead.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::PathOf(std::string_view relative) const {
  if (relative.empty()) return path_;
  return path_ + "/" + std::string(relative);
}

std::string ScratchDir::MakeDir(std::string_view relative) const {
  const std::string full = PathOf(relative);
  std::error_code error;
  std::filesystem::create_directories(full, error);
  if (error) throw std::runtime_error("cannot create directory " + full + ": " + error.message());
  return full;
}

std::string ScratchDir::WriteFile(std::string_view relative, std::string_view bytes) const {
  const std::string full = PathOf(relative);
  const std::filesystem::path parent = std::filesystem::path(full).parent_path();
  std::error_code ignored;
  // A failure here needs no check of its own: the file then cannot be opened, and the test after
  // close throws.
  std::filesystem::create_directories(parent, ignored);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error is in the stream's state before it is
  // tested.
  out.close();
  if (!out) throw std::runtime_error("cannot write file " + full);
  return full;
}

namespace {

// The path made ready for a new entry: its parents exist, the name is free.
std::string FreedPath(const std::string& full) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
  std::filesystem::remove(full, ignored);
  return full;
}

}  // namespace

std::string ScratchDir::MakeLink(std::string_view target, std::string_view relative) const {
  // symlink fails when the name is taken, so an old entry has to go first.
  const std::string full = FreedPath(PathOf(relative));
  // A string_view need not end in a NUL, hence the copy.
  if (::symlink(std::string(target).c_str(), full.c_str()) != 0) {
    throw std::runtime_error("cannot link " + full + ": " + std::strerror(errno));
  }
  return full;
}

std::string ScratchDir::MakeFifo(std::string_view relative) const {
  const std::string full = FreedPath(PathOf(relative));
  if (::mkfifo(full.c_str(), 0644) != 0) {
    throw std::runtime_error("cannot make FIFO " + full + ": " + std::strerror(errno));
  }
  return full;
}

std::optional<std::string> ScratchDir::ReadFile(std::string_view relative) const {
  return ReadFileBytes(PathOf(relative));
}

bool ScratchDir::Exists(std::string_view relative) const {
  std::error_code ignored;
  // Links are followed, so a link whose target is missing gives false.
  return std::filesystem::exists(PathOf(relative), ignored);
}

}  // namespace nelk
