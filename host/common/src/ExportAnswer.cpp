#include "ExportAnswer.h"

#include <memory>

namespace tesnav::host {

bool AnsweredText(const std::function<BOOL(char16_t*, DWORD, DWORD*)>& ask, DWORD room, std::u16string& text) {
  // The room is lent to the export, not filled first: only what the answer
  // writes of a large room is ever touched.
  std::unique_ptr<char16_t[]> buffer(room ? new char16_t[room] : nullptr);
  DWORD needed = 0;
  if (!ask(buffer.get(), room, &needed)) {
    if (needed <= room) return false;
    room = needed;
    buffer.reset(new char16_t[room]);
    if (!ask(buffer.get(), room, &needed)) return false;
  }
  if (needed == 0 || needed > room) return false;
  text.assign(buffer.get(), needed - 1);
  return true;
}

}  // namespace tesnav::host
