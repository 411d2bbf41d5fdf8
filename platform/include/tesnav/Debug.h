// Capture of OutputDebugString text, for tests.
#pragma once
#include <string>
#include <vector>

namespace tesnav {

// From now on every OutputDebugString text (one entry per call) is kept.
__attribute__((visibility("default"))) void startDebugCapture();
// The texts kept so far; the capture goes on.
__attribute__((visibility("default"))) std::vector<std::u16string> takeDebugCapture();
__attribute__((visibility("default"))) void stopDebugCapture();

}  // namespace tesnav
