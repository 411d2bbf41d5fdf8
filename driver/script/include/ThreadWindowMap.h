// The process-wide record of which window started the script running on a
// thread: Tesk.Window answers it and owns its message boxes by it. Every
// script run keeps one entry for its duration; a run nested in another on the
// same thread (a script whose message box lets a second screen start one)
// stacks its entry over the outer one, so each run sees its own window and
// the outer run gets its window back when the inner one ends. Guarded by a
// lock, since property sheets can run on more than one GUI thread.
#pragma once

#include <cstdint>

#include "windows.h"

namespace ThreadWindowMap {

// The window of the innermost run on the thread; null outside every run.
HWND find(uint32_t threadId);

// The entry of one run on the calling thread, removed on destruction.
class Entry {
 public:
  explicit Entry(HWND window);
  ~Entry();
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

 private:
  uint32_t threadId_;
};

}  // namespace ThreadWindowMap
