// The short failure texts raised inside the layout and playback operations
// and caught at their boundary.
#pragma once

#include <stdexcept>

namespace layout {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const char* message) { throw Failure(message); }
inline void check(bool ok, const char* message) {
  if (!ok) fail(message);
}

}  // namespace layout
