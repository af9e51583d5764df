// An owned file descriptor, closed when its holder goes away.
#pragma once

namespace nelk {

/// Owns one descriptor (or none, -1) and closes it in the destructor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  /// The descriptor, or -1.
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Gives up ownership and returns the descriptor.
  int Release();
  /// Closes the held descriptor (errors ignored) and takes fd instead.
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

}  // namespace nelk
