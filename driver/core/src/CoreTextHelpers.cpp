#include "CoreTextHelpers.h"

#include "windows.h"

int32_t StringToRoundedInt(const std::u16string& text) { return ParseFixedPoint(text, 0); }

std::u16string TruncateAtAnyOf(const std::u16string& text) { return TruncateAtAnyOf(text, u";"); }

std::u16string GetWindowsFolder() {
  try {
    WCHAR buffer[260] = {};
    if (GetWindowsDirectoryW(buffer, 260) == 0) return {};
    return WideFromBuffer(buffer, 260);
  } catch (...) {
    return {};
  }
}
