#include "CoreTextHelpers.h"

#include "windows.h"

// Decimal notation only: "0x10" and "inf" are no numbers here.
int32_t StringToRoundedInt(const std::u16string& text) { return ParseDecimalFixedPoint(text, 0); }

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
