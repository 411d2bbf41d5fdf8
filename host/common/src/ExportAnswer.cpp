#include "ExportAnswer.h"

namespace tesnav::host {

bool AnsweredText(const std::function<BOOL(char16_t*, DWORD, DWORD*)>& ask, DWORD room, std::u16string& text) {
  text.assign(room, u'\0');
  DWORD needed = 0;
  if (!ask(room ? &text[0] : nullptr, room, &needed)) {
    if (needed <= room) return false;
    text.assign(needed, u'\0');
    if (!ask(&text[0], needed, &needed)) return false;
  }
  if (needed == 0 || needed > text.size()) return false;
  text.resize(needed - 1);
  return true;
}

}  // namespace tesnav::host
