/*
 * Converts UTF-16 text to 8-bit text through the converter that gConverter holds, at first the one
 * for the calling thread's ANSI code page; XL_SetAnsiConverter replaces it for later calls of
 * XL_WideToAnsi.
 */
#include "XLAnsiText.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

bool threadCodePage(const std::u16string& wide, std::string& ansi) {
  ansi.clear();
  std::u16string text = wide.substr(0, wide.find(u'\0'));
  if (text.empty()) {
    return true;
  }
  // Every ANSI code page keeps the ASCII characters as they are.
  if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; })) {
    ansi.assign(text.begin(), text.end());
    return true;
  }
  const int length = int(text.size());
  int size =
      WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), length, nullptr, 0, nullptr, nullptr);
  // This still counts as success, with ansi left empty, so the caller must test for an empty
  // result.
  if (size <= 0) {
    return true;
  }
  std::vector<char> bytes(static_cast<size_t>(size));
  if (WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), length, bytes.data(), size, nullptr,
                          nullptr) != size) {
    return false;  // "WideCharToMultiByte failed."
  }
  ansi.assign(bytes.begin(), bytes.end());
  return true;
}

XLAnsiConverter gConverter = threadCodePage;

}  // namespace

bool XL_WideToAnsi(const std::u16string& wide, std::string& ansi) { return gConverter(wide, ansi); }

// A null converter brings the code-page one back.
void XL_SetAnsiConverter(XLAnsiConverter converter) { gConverter = converter ? converter : threadCodePage; }
