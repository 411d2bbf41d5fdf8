// The MCI window: a child window that plays nothing. It keeps a position and
// an end that tests set, records the commands it gets, and, with
// MCIWNDF_NOTIFYMODE, tells its parent when it starts and stops playing. An
// uncompressed AVI file is read when the window opens it: the window takes
// the clip's size (and the play bar's, unless MCIWNDF_NOPLAYBAR), its end is
// the number of frames, and it paints the frame of its position.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "../user/UserInternal.h"
#include "AviClip.h"
#include "MediaInternal.h"
#include "tesnav/Media.h"
#include "windows.h"

namespace tesnav::media {

namespace {

std::atomic<bool> mciAvailable{true};

struct MciState : user::ControlState {
  std::u16string file;
  LONG position = 0;
  LONG end = 0;
  LONG mode = MCI_MODE_STOP;
  std::vector<UINT> commands;
  AviClip clip;
};

constexpr int kPlayBarHeight = 26;

MciState* mci(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  if (MciState* s = user::existingState<MciState>(hwnd)) return s;
  return user::existingState<user::ControlState>(hwnd) ? nullptr : &user::state<MciState>(hwnd);
}

bool hasPlayBar(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & MCIWNDF_NOPLAYBAR) == 0; }

// The frame of the position at the top left, the play bar below it.
void paint(HWND hwnd, const MciState& s) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  if (!s.clip.frames.empty()) {
    const size_t last = s.clip.frames.size() - 1;
    const std::vector<uint8_t>& bits = s.clip.frames[std::min<size_t>(last, size_t(std::max<LONG>(s.position, 0)))];
    BITMAPINFO info{};
    info.bmiHeader = s.clip.format;
    const int width = s.clip.format.biWidth;
    const int height = std::abs(s.clip.format.biHeight);
    StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
  if (hasPlayBar(hwnd)) {
    const RECT bar{client.left, client.bottom - kPlayBarHeight, client.right, client.bottom};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNSHADOW));
    // The play button: a triangle pointing right.
    for (int i = 0; i < 8; ++i) {
      const RECT line{bar.left + 8 + i, bar.top + 5 + i / 2, bar.left + 9 + i, bar.bottom - 5 - i / 2};
      FillRect(dc, &line, GetSysColorBrush(COLOR_BTNTEXT));
    }
  }
  EndPaint(hwnd, &ps);
}

// Reads the clip of the file and fits the window to it.
void openClip(HWND hwnd, MciState& s, const std::u16string& file) {
  s.file = file;
  s.clip = readAviClipFile(file);
  if (s.clip.frames.empty()) return;
  s.end = static_cast<LONG>(s.clip.frames.size());
  if (GetWindowLongW(hwnd, GWL_STYLE) & MCIWNDF_NOAUTOSIZEWINDOW) return;
  const int height = std::abs(s.clip.format.biHeight) + (hasPlayBar(hwnd) ? kPlayBarHeight : 0);
  SetWindowPos(hwnd, nullptr, 0, 0, s.clip.format.biWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void setMode(HWND hwnd, LONG mode) {
  MciState* s = mci(hwnd);
  if (!s || s->mode == mode) return;
  s->mode = mode;
  if ((GetWindowLongW(hwnd, GWL_STYLE) & MCIWNDF_NOTIFYMODE) && GetParent(hwnd))
    SendMessageW(GetParent(hwnd), MCIWNDM_NOTIFYMODE, reinterpret_cast<WPARAM>(hwnd), mode);
}

LRESULT CALLBACK mciProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MciState* s = mci(hwnd);
  if (!s) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case MCI_PLAY:
      s->commands.push_back(message);
      setMode(hwnd, MCI_MODE_PLAY);
      return 0;
    case MCI_STOP:
      s->commands.push_back(message);
      setMode(hwnd, MCI_MODE_STOP);
      return 0;
    case MCI_CLOSE:
      s->commands.push_back(message);
      setMode(hwnd, MCI_MODE_NOT_READY);
      return 0;
    case MCIWNDM_GETPOSITIONW:
      return s->position;
    case MCIWNDM_GETEND:
      return s->end;
    case MCIWNDM_GETMODEW:
      return s->mode;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      paint(hwnd, *s);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void registerClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = mciProc;
  wc.lpszClassName = MCIWND_WINDOW_CLASS;
  RegisterClassExW(&wc);
}

}  // namespace

// Without the MCI library, msvfw32.dll does not load either.
void setMciAvailable(bool available) {
  mciAvailable = available;
  tesnav::detail::setSystemModuleSwitchedOff(u"msvfw32.dll", !available);
}

void setMciPosition(HWND window, LONG position) {
  MciState* s = mci(window);
  if (!s) return;
  s->position = position;
  if (s->end < position) s->end = position;
  InvalidateRect(window, nullptr, FALSE);
  if (s->mode == MCI_MODE_PLAY && s->position >= s->end) setMode(window, MCI_MODE_STOP);
}

void setMciEnd(HWND window, LONG end) {
  if (MciState* s = mci(window)) s->end = end;
}

std::vector<UINT> mciCommands(HWND window) {
  MciState* s = mci(window);
  return s ? s->commands : std::vector<UINT>{};
}

void reset() {
  setMciAvailable(true);
  resetTimers();
}

}  // namespace tesnav::media

extern "C" {

HWND WINAPI MCIWndCreateW(HWND parent, HINSTANCE instance, DWORD style, LPCWSTR file) {
  if (!tesnav::media::mciAvailable || (parent && !IsWindow(parent))) return nullptr;
  tesnav::media::registerClass();
  if (parent) style |= WS_CHILD;
  HWND hwnd = CreateWindowExW(0, MCIWND_WINDOW_CLASS, u"", style, 0, 0, 160, 120, parent, nullptr, instance, nullptr);
  if (!hwnd) return nullptr;
  if (auto* s = tesnav::media::mci(hwnd)) tesnav::media::openClip(hwnd, *s, file ? file : u"");
  return hwnd;
}
}
