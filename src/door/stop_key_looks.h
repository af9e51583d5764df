// How often a long output looks for the caller's stop key: after its first piece, then every 2 KiB.
#pragma once

#include <cstddef>

namespace nelk {

struct Call;

/// Counts what a long output (the area list, a viewer page) has sent since
/// it last looked for a stop key. A look reads the line and the clock,
/// which would cost more than the sending itself if done after every short
/// line of a long text; and the output queued for the caller is further
/// ahead than 2 KiB anyway. The first look is due after the first piece,
/// so that a key typed ahead is seen at once.
class StopKeyLooks {
 public:
  static constexpr size_t kEvery = 2048;

  /// Counts bytes sent.
  void Sent(size_t bytes) { sinceLook_ += bytes; }
  /// How many more bytes may be sent before a look is due; 0: it is due.
  size_t Left() const { return sinceLook_ >= kEvery ? 0 : kEvery - sinceLook_; }
  /// Whether anything was sent since the last look.
  bool SentSinceLook() const { return sinceLook_ > 0; }
  /// Records a look made now.
  void Looked() { sinceLook_ = 0; }

 private:
  size_t sinceLook_ = kEvery;  // the first piece brings a look
};

/// Looks for the caller's stop key now (CheckAbortKey) and records the look.
bool LookForStopKey(Call& call, StopKeyLooks& looks);

}  // namespace nelk
