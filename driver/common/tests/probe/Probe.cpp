// A tiny module that tests load under different file names. It links the
// foundation like every module of the driver and answers with its own view.
#include "ModuleConfig.h"

extern "C" __attribute__((visibility("default"))) int ProbeAnswer() { return 42; }

// The ini path this module finds from its own handle.
extern "C" __attribute__((visibility("default"))) void ProbeIniPath(char16_t* out, int capacity) {
  const std::u16string path = GetModuleIniPath(GetThisModuleHandle());
  const size_t n = path.size() < static_cast<size_t>(capacity) ? path.size() : capacity - 1;
  path.copy(out, n);
  out[n] = 0;
}
