// Non-blocking mode on a shared descriptor, with its file status flags put back afterwards.
#pragma once

namespace nelk {

/// Sets O_NONBLOCK on a descriptor for as long as it lives and puts the
/// original file status flags back when destroyed (the descriptor's open file
/// is shared with the process that handed it over). A descriptor whose flags
/// cannot be read is left alone.
class NonBlocking {
 public:
  explicit NonBlocking(int fd);
  ~NonBlocking();
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int savedFlags_ = -1;  // -1: nothing was changed
};

}  // namespace nelk
