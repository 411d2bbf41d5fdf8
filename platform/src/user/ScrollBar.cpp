// Scroll bars: the SB_CTL control and the bars of WS_VSCROLL / WS_HSCROLL
// windows. A scroll bar only reports; its owner moves the thumb.
#include <algorithm>
#include <cstring>

#include "ControlKit.h"
#include "Glyphs.h"

namespace tesnav::user {

namespace {

// The highest position is the one where the last page ends at max, both ends included: range
// 0..100 with page 10 stops at 91. Page 0 lets the position reach max itself. A page larger than
// the range would put the limit below min, so the inner max pins the position to min.
int clampPos(const ScrollState& s, int pos) {
  const int maxPos = s.max - std::max(static_cast<int>(s.page) - 1, 0);
  return std::max(s.min, std::min(pos, std::max(s.min, maxPos)));
}

// Finds the state a bar constant refers to, or null for an unknown window or bar, SB_BOTH
// included. The pointer leads into the Window itself, so it must not be kept past the window's
// life.
ScrollState* scrollOf(HWND hwnd, int bar) {
  Window* w = find(hwnd);
  if (!w) return nullptr;
  if (bar == SB_CTL) {
    if (w->cls->name != u"ScrollBar") return nullptr;
    // A control has a single bar and keeps it in vscroll even when it is horizontal; scrollBarProc
    // reads the same field.
    return &w->vscroll;
  }
  return bar == SB_VERT ? &w->vscroll : bar == SB_HORZ ? &w->hscroll : nullptr;
}

}  // namespace

LRESULT CALLBACK scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = find(hwnd);
  ScrollState& s = w->vscroll;
  const bool vertical = (w->style & SBS_VERT) != 0;
  switch (message) {
    case SBM_SETPOS: {
      const int old = s.pos;
      s.pos = clampPos(s, static_cast<int>(wParam));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return s.pos;
    case SBM_SETRANGE:
      s.min = static_cast<int>(wParam);
      s.max = static_cast<int>(lParam);
      // The old position may lie outside the new range, so it is clamped again: position 80
      // becomes 50 when the range shrinks to 0..50 with no page.
      s.pos = clampPos(s, s.pos);
      return s.pos;
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<LPINT>(wParam) = s.min;
      if (lParam) *reinterpret_cast<LPINT>(lParam) = s.max;
      return 0;
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO:
      return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    case WM_GETDLGCODE:
      // Asks the dialog manager to leave the arrow keys to this control instead of moving the
      // focus with them.
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      // The arrows at either end step a line; the track before or after the
      // thumb pages. The thumb is not moved here: the owner answers with
      // SetScrollInfo.
      RECT c;
      GetClientRect(hwnd, &c);
      const int at = vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
      const int length = vertical ? c.bottom : c.right;
      const ThumbSpan thumb = thumbSpan(s, length);
      // The thumb's centre divides page up from page down, so a press on the thumb itself pages
      // too: with a thumb at 40..60, 45 pages up and 50 pages down. Without a thumb the middle of
      // the bar divides them.
      const int middle = thumb.end > thumb.start ? (thumb.start + thumb.end) / 2 : length / 2;
      WORD code;
      if (at < kScrollArrow)
        code = SB_LINEUP;
      else if (at >= length - kScrollArrow)
        code = SB_LINEDOWN;
      else
        code = at < middle ? SB_PAGEUP : SB_PAGEDOWN;
      HWND parent = GetParent(hwnd);
      if (parent) {
        SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(hwnd));
        // SB_ENDSCROLL follows the action at once, as the press is handled as one complete step
        // and no button release is waited for.
        SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                     reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the erase as done, which leaves all drawing to WM_PAINT.
      return 1;
    case WM_PAINT: {
      PaintScope p(hwnd);
      drawScrollBar(p.dc, p.client, vertical, s, IsWindowEnabled(hwnd) != FALSE);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A user scroll action on a scroll bar (control or window bar): the owner is
// told; for SB_THUMBTRACK the track position is kept for GetScrollInfo.
void userScroll(HWND hwnd, int bar, int code, int trackPos) {
  ScrollState* s = scrollOf(hwnd, bar);
  if (!s) return;
  // A control reports to its parent and passes its own handle in lParam; a window's own bar
  // reports to that window with lParam 0, which is how the receiver tells the two apart.
  HWND target = bar == SB_CTL ? GetParent(hwnd) : hwnd;
  const bool vertical = bar == SB_CTL ? (styleOf(hwnd) & SBS_VERT) != 0 : bar == SB_VERT;
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) s->trackPos = clampPos(*s, trackPos);
  // The message has room for only 16 bits of position. A larger one arrives cut, while trackPos
  // keeps the full value for a GetScrollInfo call with SIF_TRACKPOS. The position pos is left
  // alone here.
  const WORD pos = static_cast<WORD>(code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? s->trackPos : 0);
  if (target)
    SendMessageW(target, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                 bar == SB_CTL ? reinterpret_cast<LPARAM>(hwnd) : 0);
}

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  ScrollState* s = scrollOf(hwnd, bar);
  if (!s || !info) return 0;
  if (info->fMask & SIF_RANGE) {
    s->min = info->nMin;
    s->max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) s->page = info->nPage;
  if (info->fMask & SIF_POS) s->pos = info->nPos;
  // Clamping waits until range, page and position are all stored, so the new values are judged
  // together: range 0..200, page 50 and position 180 end at 151. It also runs when only the range
  // or page changed.
  s->pos = clampPos(*s, s->pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return s->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  ScrollState* s = scrollOf(hwnd, bar);
  if (!s || !info) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->min;
    info->nMax = s->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->page;
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->trackPos;
  // Only the fields asked for in fMask are written; a mask that names none of them answers FALSE.
  return (info->fMask & SIF_ALL) != 0;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollState* s = scrollOf(hwnd, bar);
  if (!s) return 0;
  const int old = s->pos;
  // The position before the change is the return value, unlike SetScrollInfo, which returns the
  // clamped new one.
  s->pos = clampPos(*s, pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  ScrollState* s = scrollOf(hwnd, bar);
  return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  ScrollState* s = scrollOf(hwnd, bar);
  if (!s) return FALSE;
  s->min = minPos;
  s->max = maxPos;
  // The page size stays as it was and still limits the position within the new range.
  s->pos = clampPos(*s, s->pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = find(hwnd);
  if (!w) return FALSE;
  DWORD bits = bar == SB_VERT   ? WS_VSCROLL
               : bar == SB_HORZ ? WS_HSCROLL
               : bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL)
                                : 0;
  // ShowWindow answers whether the window was visible before, so the comma drops that result and
  // reports TRUE.
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  if (show)
    w->style |= bits;
  else
    w->style &= ~bits;
  return TRUE;
}

}  // extern "C"
