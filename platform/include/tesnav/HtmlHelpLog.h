// What the HTML Help stand-in recorded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tesnav::htmlhelp {

struct Call {
  const void* caller = nullptr;
  std::u16string file;  // as passed: "path::topic"
  uint32_t command = 0;
  uint64_t data = 0;
  bool opened = false;  // the file part named an existing file
};

// Calls made by this process since the last clear, oldest first.
__attribute__((visibility("default"))) std::vector<Call> calls();
__attribute__((visibility("default"))) void clearCalls();

}  // namespace tesnav::htmlhelp
