// The MCI window: a child window that plays nothing. It keeps a position and
// an end that tests set, records the commands it gets, and, with
// MCIWNDF_NOTIFYMODE, tells its parent when it starts and stops playing.
#include <atomic>
#include <string>
#include <vector>

#include "../user/UserInternal.h"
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
};

MciState* mci(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  if (MciState* s = user::existingState<MciState>(hwnd)) return s;
  return user::existingState<user::ControlState>(hwnd) ? nullptr : &user::state<MciState>(hwnd);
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
  if (auto* s = tesnav::media::mci(hwnd)) s->file = file ? file : u"";
  return hwnd;
}
}
