// One input's run of the door's operations in a fake call of its own.
#pragma once

#include <string>

#include "fakes/fake_call.h"
#include "fuzz_check.h"
#include "support/current_directory.h"

namespace nelk::fuzz {

/// Runs check with a fresh fake call (its scratch directory the working
/// directory meanwhile), then makes sure the working directory is back where
/// it was, so that every input starts from the same place.
template <class Check>
void InFakeCall(Check&& check) {
  const std::string before = CurrentDirectoryPath();
  {
    testing::FakeCall fake;
    check(fake);
  }
  Expect(CurrentDirectoryPath() == before, "the working directory is the same after each input");
}

}  // namespace nelk::fuzz
