// Message boxes without a window system: recorded, written to stderr, answered
// from a script.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace {

struct State {
  std::mutex mutex;
  std::vector<tesnav::msgbox::Record> records;
  std::deque<int> replies;
};

State& state() {
  static State s;
  return s;
}

// The reply of the box's default button.
int defaultReply(UINT type) {
  if (const char* env = std::getenv("TESNAV_MSGBOX_REPLY")) {
    char* end = nullptr;
    const long v = std::strtol(env, &end, 10);
    if (end != env) return static_cast<int>(v);
  }
  static const int buttons[][3] = {
      {IDOK, IDOK, IDOK},              // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},      // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},             // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL},   // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
  };
  const UINT kind = type & MB_TYPEMASK;
  if (kind >= sizeof buttons / sizeof buttons[0]) return IDOK;
  UINT button = (type & MB_DEFMASK) >> 8;
  if (button > 2) button = 0;
  return buttons[kind][button];
}

int show(HWND owner, std::u16string text, std::u16string caption, UINT type) {
  State& s = state();
  int reply;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.replies.empty()) {
      reply = s.replies.front();
      s.replies.pop_front();
    } else {
      reply = defaultReply(type);
    }
    tesnav::msgbox::Record r;
    r.text = text;
    r.caption = caption;
    r.flags = type;
    r.owner = owner;
    r.reply = reply;
    s.records.push_back(std::move(r));
  }
  std::fprintf(stderr, "[MessageBox] caption=\"%s\" flags=0x%08X reply=%d\n%s\n",
               tesnav::utf8FromUtf16(caption).c_str(), static_cast<unsigned>(type), reply,
               tesnav::utf8FromUtf16(text).c_str());
  return reply;
}

std::u16string narrowText(LPCSTR text) {
  if (!text) return {};
#if __has_include("win/codepage.h")
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n > 0) {
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
  }
#endif
  return tesnav::utf16FromUtf8(text);
}

}  // namespace

extern "C" {

WINAPI_EXPORT int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return show(owner, text ? std::u16string(text) : std::u16string(),
              caption ? std::u16string(caption) : std::u16string(u"Error"), type);
}

WINAPI_EXPORT int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return show(owner, narrowText(text), caption ? narrowText(caption) : std::u16string(u"Error"),
              type);
}

}  // extern "C"

namespace tesnav::msgbox {

std::vector<Record> records() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().records;
}

void clearRecords() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().records.clear();
}

void scriptReplies(const std::vector<int>& replies) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().replies.assign(replies.begin(), replies.end());
}

void reset() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().replies.clear();
  state().records.clear();
}

}  // namespace tesnav::msgbox
