// Message boxes as real modal "#32770" windows: a text, an icon place and the
// buttons of the box's type, run in a modal loop. Nobody is there to press a
// button, so when the loop is idle (and no test script acted) the box answers
// itself: the next scripted reply, else the default button. Every box is
// recorded and, unless the program tells boxes itself, written to stderr.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <map>
#include <string>

#include "../user/UserInternal.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/SystemTexts.h"
#include "windows.h"

namespace {

// Shared by the box on the screen and the functions that script and read boxes. The mutex is
// recursive because autoAnswer runs a reply's check while holding it, and that check may itself
// call records(), expect() or another function here.
struct State {
  std::recursive_mutex mutex;
  std::vector<tesnav::msgbox::Record> records;
  struct Reply {
    int reply;
    // Empty for a reply from scriptReplies; expect() fills it to look at the box before it is
    // answered.
    std::function<void(const tesnav::msgbox::Record&)> check;
  };
  std::deque<Reply> replies;
  int width = 300;
  int height = 150;
  std::map<HWND, size_t> boxes;  // a box on the screen and its record
  bool echo = true;               // each box written to stderr when it closes
};

State& state() {
  static State s;
  return s;
}

bool strict() { return tesnav::user::settings().strict; }

// The buttons of a box type from left to right, by command id; only the first count slots are
// used.
struct Kind {
  int buttons[3];
  int count;
};

// The low bits of the type index the table, so its rows must stay in the numeric order of the MB_
// constants: MB_YESNO is 4 and takes the fifth row. A value past the table gets the single OK
// button.
Kind kindOf(UINT type) {
  static const Kind kinds[] = {
      {{IDOK}, 1},                              // MB_OK
      {{IDOK, IDCANCEL}, 2},                    // MB_OKCANCEL
      {{IDABORT, IDRETRY, IDIGNORE}, 3},        // MB_ABORTRETRYIGNORE
      {{IDYES, IDNO, IDCANCEL}, 3},             // MB_YESNOCANCEL
      {{IDYES, IDNO}, 2},                       // MB_YESNO
      {{IDRETRY, IDCANCEL}, 2},                 // MB_RETRYCANCEL
      {{IDCANCEL, IDTRYAGAIN, IDCONTINUE}, 3},  // MB_CANCELTRYCONTINUE
  };
  const UINT k = type & MB_TYPEMASK;
  return k < sizeof kinds / sizeof kinds[0] ? kinds[k] : kinds[0];
}

std::u16string buttonText(int id) {
  using tesnav::ui::SystemText;
  static const std::pair<int, SystemText> kButtons[] = {
      {IDOK, SystemText::Ok},       {IDCANCEL, SystemText::Cancel},     {IDABORT, SystemText::Abort},
      {IDRETRY, SystemText::Retry}, {IDIGNORE, SystemText::Ignore},     {IDYES, SystemText::Yes},
      {IDNO, SystemText::No},       {IDTRYAGAIN, SystemText::TryAgain}, {IDCONTINUE, SystemText::Continue},
  };
  for (const auto& [button, text] : kButtons)
    if (button == id) return tesnav::ui::systemText(text);
  // An id without a text gives an empty string; show() then prints the number instead.
  return u"";
}

// The reply of the box's default button.
int defaultReply(UINT type) {
  // The environment variable overrides the default button of every box that has no scripted reply.
  // A value that does not start with a number is ignored, and a number is not checked here against
  // the box's buttons.
  if (const char* env = std::getenv("TESNAV_MSGBOX_REPLY")) {
    char* end = nullptr;
    const long v = std::strtol(env, &end, 10);
    if (end != env) return static_cast<int>(v);
  }
  const Kind k = kindOf(type);
  // The default button sits in bits 8 to 11 as a zero-based index. MB_YESNO | MB_DEFBUTTON2 gives
  // 0x100 >> 8 = 1, so IDNO; MB_DEFBUTTON3 on the same box gives 2, which is past its two buttons,
  // and falls back to IDYES.
  UINT button = (type & MB_DEFMASK) >> 8;
  if (static_cast<int>(button) >= k.count) button = 0;
  return k.buttons[button];
}

bool hasButton(UINT type, int id) {
  const Kind k = kindOf(type);
  return std::find(k.buttons, k.buttons + k.count, id) != k.buttons + k.count;
}

// What show() hands to boxProc through the lParam of WM_INITDIALOG. It lives on the stack of
// show(), so boxProc must copy what it needs later and not keep the pointer.
struct Box {
  UINT type;
  std::u16string text;
};

// A text taller than the box's text area makes the box taller (centred again).
void growToText(HWND box, const std::u16string& text, HFONT font, int width, int height) {
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, font);
  const int needed = tesnav::user::textHeight(dc, width, text, tesnav::user::kTextWrap);
  // The old font goes back before the DC is released, so the DC does not keep the box's font
  // selected.
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  if (needed <= height) return;
  RECT r;
  GetWindowRect(box, &r);
  // Only the missing part is added to the outer height: a text needing 120 in an area of 80 makes
  // the window 40 taller, with its frame and button row unchanged.
  const int h = (r.bottom - r.top) + (needed - height);
  SetWindowPos(box, nullptr, r.left, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, r.right - r.left, h,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK boxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* b = reinterpret_cast<const Box*>(lParam);
      // The type stays with the window, since WM_COMMAND and autoAnswer need it after the Box is
      // no longer at hand.
      SetWindowLongPtrW(box, DWLP_USER, static_cast<LONG_PTR>(b->type));
      const Kind k = kindOf(b->type);
      RECT c;
      GetClientRect(box, &c);
      HFONT font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
      const bool icon = (b->type & MB_ICONMASK) != 0;
      growToText(box, b->text, font, c.right - (icon ? 70 : 24), c.bottom - 60);
      // growToText may have resized the box, so the client area is read again before the children
      // are placed from its bottom edge.
      GetClientRect(box, &c);
      HWND text = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Static", b->text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX,
                                  icon ? 58 : 12, 12, c.right - (icon ? 70 : 24), c.bottom - 60, box,
                                  reinterpret_cast<HMENU>(0xFFFF), nullptr, nullptr);
      SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
      if (icon)
        CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_ICON, 12, 12, 32, 32, box,
                        reinterpret_cast<HMENU>(20), nullptr, nullptr);
      UINT def = (b->type & MB_DEFMASK) >> 8;
      if (static_cast<int>(def) >= k.count) def = 0;
      const int bw = 75, bh = 23, gap = 6;
      // The row of buttons ends 12 from the right edge. With a client width of 300 and three
      // buttons, x starts at 300 - 12 - 225 - 12 = 51, and the last button spans 213 to 288.
      int x = c.right - 12 - k.count * bw - (k.count - 1) * gap;
      HWND first = nullptr;
      for (int i = 0; i < k.count; ++i) {
        // Only the first button opens a group, which keeps all the buttons in one group for the
        // arrow keys.
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                            (static_cast<UINT>(i) == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND button =
            CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Button", buttonText(k.buttons[i]).c_str(), style, x, c.bottom - 12 - bh, bw,
                            bh, box, reinterpret_cast<HMENU>(static_cast<intptr_t>(k.buttons[i])), nullptr, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (static_cast<UINT>(i) == def) first = button;
        x += bw + gap;
      }
      if (first) SetFocus(first);
      // FALSE tells a dialog manager that the procedure has set the focus itself.
      return FALSE;
    }
    case WM_COMMAND: {
      const UINT type = static_cast<UINT>(GetWindowLongPtrW(box, DWLP_USER));
      int id = LOWORD(wParam);
      if (id == IDCANCEL && !hasButton(type, IDCANCEL)) {
        // Esc answers OK for a box with only OK; a Yes/No box cannot be escaped.
        if ((type & MB_TYPEMASK) != MB_OK) return TRUE;
        id = IDOK;
      }
      // Commands from anything but the box's own buttons are swallowed without closing it.
      if (hasButton(type, id)) EndDialog(box, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Called while the loop of a box is idle: the box answers itself.
bool autoAnswer(HWND modal) {
  // Takes one scripted reply per box, in order, or the default when none is left, and presses the
  // matching button. A modal window that show() did not register is left alone with false.
  State& s = state();
  int reply;
  UINT type;
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.boxes.count(modal)) return false;
    type = static_cast<UINT>(GetWindowLongPtrW(modal, DWLP_USER));
    if (!s.replies.empty()) {
      const State::Reply next = s.replies.front();
      // The reply is taken off the queue before its check runs, so a check that calls expect() or
      // scriptReplies() changes only what later boxes get.
      s.replies.pop_front();
      reply = next.reply;
      if (next.check) {
        tesnav::msgbox::Record shown = s.records[s.boxes[modal]];
        // The check sees a copy with the present rectangle, since growToText may have changed the
        // box after show() recorded it.
        GetWindowRect(modal, &shown.rect);
        next.check(shown);
      }
    } else {
      if (strict()) {
        WCHAR caption[256] = {};
        GetWindowTextW(modal, caption, 256);
        tesnav::user::reportFailure("unexpected message box \"" + tesnav::utf8FromUtf16(caption) + "\"");
      }
      reply = defaultReply(type);
    }
  }
  if (!hasButton(type, reply)) {
    // A reply without a button still closes the box with that number. In strict mode it counts as
    // a failure, unless it is the number the environment variable asked for.
    if (!std::getenv("TESNAV_MSGBOX_REPLY") || reply != defaultReply(type))
      if (strict())
        tesnav::user::reportFailure("scripted reply " + std::to_string(reply) + " is not a button of the box");
    EndDialog(modal, reply);
    return true;
  }
  // The click travels as WM_COMMAND through boxProc, so an automatic answer closes the box the
  // same way as a pressed button.
  HWND button = GetDlgItem(modal, reply);
  if (button)
    SendMessageW(button, BM_CLICK, 0, 0);
  else
    EndDialog(modal, reply);
  return true;
}

// Records the box, creates and fills its window, runs it modally and stores the reply. The state
// lock is held only for short steps and not during the modal loop, where autoAnswer and other
// message handlers run.
int show(HWND owner, std::u16string text, std::u16string caption, UINT type) {
  State& s = state();
  tesnav::user::registerSystemClasses();
  tesnav::user::boxAutoAnswer() = autoAnswer;
  size_t index;
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    tesnav::msgbox::Record r;
    r.text = text;
    r.caption = caption;
    r.flags = type;
    r.owner = owner;
    // The record goes in before the window exists, so a check or a nested box already finds it;
    // its reply is filled in at the end.
    s.records.push_back(std::move(r));
    index = s.records.size() - 1;
  }
  // A handle that is no longer a window is dropped here, though the record keeps the owner as the
  // caller gave it.
  if (owner && !IsWindow(owner)) owner = nullptr;
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // A modal "#32770" window centred on the desktop; its procedure is set
  // from WM_NCCREATE on, as the dialog manager does.
  const int w = s.width, h = s.height;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  tesnav::user::pendingDialogProc = reinterpret_cast<LONG_PTR>(&boxProc);
  HWND box =
      CreateWindowExW(WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0), u"#32770", caption.c_str(),
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, x, y, w, h, root, nullptr,
                      root ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(root, GWLP_HINSTANCE)) : nullptr, nullptr);
  // Cleared as soon as the window exists, so that a window created later does not pick up boxProc.
  tesnav::user::pendingDialogProc = 0;
  // This stands as the answer when the window cannot be created or is gone before the modal loop
  // starts.
  int reply = defaultReply(type);
  if (box) {
    {
      std::lock_guard<std::recursive_mutex> lock(s.mutex);
      // From here on autoAnswer recognises the window as a message box; the entry is erased once
      // the loop is over.
      s.boxes[box] = index;
      GetWindowRect(box, &s.records[index].rect);
    }
    tesnav::user::makeDialog(box, 6, 13);
    // The font must be set before WM_INITDIALOG, because boxProc asks the box for it to measure
    // the text and passes it on to the children.
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    Box b{type, text};
    SendMessageW(box, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&b));
    if (IsWindow(box)) {
      ShowWindow(box, SW_SHOWNORMAL);
      reply = static_cast<int>(tesnav::user::runModal(box, root));
    }
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.boxes.erase(box);
  }
  bool echo;
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Code run while the box was open may have cleared the records, so the index is checked before
    // it is used.
    if (index < s.records.size()) s.records[index].reply = reply;
    echo = s.echo;
  }
  // Told in the box's words: its caption, its text and the button that
  // answered it.
  if (echo) {
    std::u16string button = buttonText(reply), said = text;
    // Accelerator marks are dropped, so a button text "&Yes" is told as "Yes".
    button.erase(std::remove(button.begin(), button.end(), u'&'), button.end());
    while (!said.empty() && (said.back() == u'\n' || said.back() == u'\r' || said.back() == u' ')) said.pop_back();
    std::fprintf(stderr, "message box \"%s\": %s (answered %s)\n", tesnav::utf8FromUtf16(caption).c_str(),
                 tesnav::utf8FromUtf16(said).c_str(),
                 button.empty() ? std::to_string(reply).c_str() : tesnav::utf8FromUtf16(button).c_str());
  }
  return reply;
}

std::u16string narrowText(LPCSTR text) {
  if (!text) return {};
  // With -1 as the length the count includes the terminator: "Hi" gives 3, and the string is cut
  // back to 2 below. When the conversion fails the bytes are read as UTF-8 instead.
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n > 0) {
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
  }
  return tesnav::utf16FromUtf8(text);
}

}  // namespace

extern "C" {

WINAPI_EXPORT int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  // A null caption becomes "Error", while an empty one stays empty.
  return show(owner, text ? std::u16string(text) : std::u16string(),
              caption ? std::u16string(caption) : std::u16string(u"Error"), type);
}

WINAPI_EXPORT int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return show(owner, narrowText(text), caption ? narrowText(caption) : std::u16string(u"Error"), type);
}

}  // extern "C"

namespace tesnav::msgbox {

// Returns a copy, so the caller can read it while further boxes are recorded.
std::vector<Record> records() {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  return state().records;
}

void clearRecords() {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  state().records.clear();
}

// Replaces whatever was queued, whereas expect() appends. With {IDYES, IDNO} the next box gets
// IDYES and the one after it IDNO.
void scriptReplies(const std::vector<int>& replies) {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  state().replies.clear();
  for (int r : replies) state().replies.push_back(State::Reply{r, {}});
}

void expect(int reply, std::function<void(const Record&)> check) {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  state().replies.push_back(State::Reply{reply, std::move(check)});
}

// Drops queued replies and records; box size, echo and strict mode stay as they were set.
void reset() {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  state().replies.clear();
  state().records.clear();
}

void setStrict(bool on) { tesnav::user::settings().strict = on; }

void setEcho(bool on) {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  state().echo = on;
}

// The outer size of boxes opened from now on. It is a starting size: growToText can still raise
// the height for a long text.
void setBoxSize(int width, int height) {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  state().width = width;
  state().height = height;
}

}  // namespace tesnav::msgbox
