// A pseudo-terminal pair: the master the harness holds, the slave the child gets.
#pragma once

#include "harness/unique_fd.h"

namespace nelk {

/// Both ends of a new pseudo-terminal.
struct PtyPair {
  UniqueFd master;
  UniqueFd slave;
};

/// Opens a pseudo-terminal of 80 columns and 25 rows with the system's
/// default (cooked) settings, as a terminal comes to a program that is
/// started on it. Both descriptors are close-on-exec. Throws
/// std::runtime_error when no pseudo-terminal can be had.
PtyPair OpenPtyPair();

}  // namespace nelk
