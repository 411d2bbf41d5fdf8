// The text an export of the printer interface answers into a buffer of the
// caller's: the export tells the length it needs (with the terminating zero)
// and fails with ERROR_INSUFFICIENT_BUFFER where the buffer is too small.
#pragma once

#include <functional>
#include <string>

#include "windows.h"

namespace tesnav::host {

// Asks the export through `ask` (buffer, capacity, needed) with `room`
// characters, and once more with the length it needs where that is too
// small; `text` gets the answer without its terminating zero. False when the
// export refuses.
bool AnsweredText(const std::function<BOOL(char16_t*, DWORD, DWORD*)>& ask, DWORD room, std::u16string& text);

}  // namespace tesnav::host
