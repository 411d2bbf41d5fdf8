// Button: push, default push, check box, three-state, radio, group box and
// owner draw; BN_CLICKED after the state changed.
#include <algorithm>
#include <cstring>

#include "ControlKit.h"
#include "Glyphs.h"

namespace tesnav::user {

namespace {

// Turns mouse, keyboard and BM_ messages into a check mark and a pushed flag kept per window, and
// paints the window in the form its style asks for. buttonProc is the way in: a press sets pushed,
// and the release inside the client area, the space key's release or BM_CLICK leads to
// buttonClicked, which updates the check of the automatic types and then tells the parent. The
// type is read from the style bits on each use, so BM_SETSTYLE changes behaviour and look without
// touching the state. Drawing is left to paintButton: the state changes invalidate and WM_PAINT
// follows.
struct ButtonState : ControlState {
  // A BST_ value: 0 clear, 1 checked, 2 indeterminate.
  UINT check = 0;
  // Set between a press and its release. BM_SETSTATE can also set it, which changes the look
  // without a click.
  bool pushed = false;
};

// The type is a number in the low bits, not a set of flags, so it is compared with == and never
// tested with &.
UINT buttonType(HWND hwnd) { return styleOf(hwnd) & BS_TYPEMASK; }

bool isRadio(HWND hwnd) { return buttonType(hwnd) == BS_RADIOBUTTON || buttonType(hwnd) == BS_AUTORADIOBUTTON; }

// Checks or clears a button; a radio group is one stop for Tab, its checked
// button.
void setCheck(HWND hwnd, UINT check) {
  state<ButtonState>(hwnd).check = check;
  if (isRadio(hwnd)) {
    Window* w = find(hwnd);
    // The tab stop follows the check. When buttonClicked clears the other automatic radio buttons
    // of the group, they lose theirs, and Tab enters the group at the checked one.
    w->style = check == BST_CHECKED ? w->style | WS_TABSTOP : w->style & ~static_cast<DWORD>(WS_TABSTOP);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Only the automatic types change their own check here; for the others the owner answers
// BN_CLICKED with BM_SETCHECK. The notification comes last, so a handler that asks for the check
// gets the new one, and nothing touches the state after it.
void buttonClicked(HWND hwnd) {
  auto& s = state<ButtonState>(hwnd);
  switch (buttonType(hwnd)) {
    case BS_AUTOCHECKBOX:
      s.check = s.check ? 0 : 1;
      break;
    case BS_AUTO3STATE:
      // Steps 0, 1, 2 and back to 0.
      s.check = (s.check + 1) % 3;
      break;
    case BS_AUTORADIOBUTTON: {
      // Check this one, clear the other automatic radio buttons of its group.
      HWND parent = GetParent(hwnd);
      Window* p = find(parent);
      setCheck(hwnd, BST_CHECKED);
      if (p) {
        auto& sib = p->children;
        auto it = std::find(sib.begin(), sib.end(), hwnd);
        size_t i = static_cast<size_t>(it - sib.begin());
        // Goes back to the nearest child with WS_GROUP, this button included, or to the first
        // child. With children A (group), B, C (group), D and a click on B, start becomes 0 and
        // the loop below ends at C.
        size_t start = i;
        while (start > 0 && !(styleOf(sib[start]) & WS_GROUP)) --start;
        for (size_t k = start; k < sib.size(); ++k) {
          // The child that opens the group carries WS_GROUP itself; without k > start the loop
          // would end on it at once.
          if (k > start && (styleOf(sib[k]) & WS_GROUP)) break;
          // The class is tested first because the low style bits mean something else in other
          // classes.
          if (sib[k] == hwnd || !(find(sib[k])->cls->name == u"Button")) continue;
          if ((styleOf(sib[k]) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) setCheck(sib[k], 0);
        }
      }
      break;
    }
    default:
      break;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  notifyParent(hwnd, BN_CLICKED);
}

// The caption right of a check box's or radio button's mark.
void drawCaption(HDC dc, HWND hwnd, const RECT& client, const std::u16string& text) {
  // 13 pixels for the mark and 4 of space.
  RECT label{client.left + 17, client.top, client.right, client.bottom};
  drawText(dc, label, text, 0, true, prefixFormat(hwnd));
  if (GetFocus() != hwnd) return;
  // The focus rectangle hugs the caption, one pixel round it.
  RECT focus = textBounds(dc, label, text, 0, true, prefixFormat(hwnd));
  InflateRect(&focus, 1, 1);
  IntersectRect(&focus, &focus, &client);
  DrawFocusRect(dc, &focus);
}

void paintButton(HWND hwnd) {
  auto& s = state<ButtonState>(hwnd);
  // The paint ends with this object's scope, so the early returns below need no call of their own.
  PaintScope p(hwnd);
  const UINT type = buttonType(hwnd);
  const std::u16string text = find(hwnd)->text;
  const RECT& c = p.client;
  if (type == BS_OWNERDRAW) {
    UINT st = 0;
    if (GetFocus() == hwnd) st |= ODS_FOCUS;
    if (s.pushed) st |= ODS_SELECTED;
    if (!IsWindowEnabled(hwnd)) st |= ODS_DISABLED;
    sendDrawItem(hwnd, p.dc, ODT_BUTTON, ODA_DRAWENTIRE, st);
    return;
  }
  if (type == BS_GROUPBOX) {
    // The frame starts 6 pixels down, so that the 13 pixel high caption sits across its top edge.
    RECT frame{c.left, c.top + 6, c.right, c.bottom};
    frameRect(p.dc, frame, gdi::systemColor(COLOR_BTNSHADOW));
    RECT label{c.left + 8, c.top, c.right - 8, c.top + 13};
    SIZE size{};
    GetTextExtentPoint32W(p.dc, text.c_str(), static_cast<int>(text.size()), &size);
    // Clears the frame line behind the caption, 2 pixels wider on both sides. An empty caption
    // would otherwise leave a gap of 4 pixels in the line.
    if (!text.empty())
      fillRect(p.dc, RECT{label.left - 2, c.top, label.left + size.cx + 2, c.top + 13},
               gdi::systemColor(COLOR_BTNFACE));
    drawText(p.dc, label, text, 0, false, prefixFormat(hwnd));
    return;
  }
  if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
      type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
    // Centres the 13 pixel mark: in a client area 21 high it starts at row 4.
    const int top = c.top + (c.bottom - c.top - 13) / 2;
    RECT box{c.left, top, c.left + 13, top + 13};
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
      drawRadioMark(p.dc, box, s.check, enabled);
      drawCaption(p.dc, hwnd, c, text);
      return;
    }
    fillRect(p.dc, box, gdi::systemColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    frameRect(p.dc, box, gdi::systemColor(COLOR_BTNSHADOW));
    if (s.check == BST_CHECKED) drawCheckMark(p.dc, box, gdi::systemColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    if (s.check == BST_INDETERMINATE)
      fillRect(p.dc, RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, gdi::systemColor(COLOR_GRAYTEXT));
    drawCaption(p.dc, hwnd, c, text);
    return;
  }
  fillRect(p.dc, c, gdi::systemColor(s.pushed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  frameRect(p.dc, c, gdi::systemColor(type == BS_DEFPUSHBUTTON ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW));
  drawText(p.dc, c, text, 1, true, prefixFormat(hwnd));
  if (GetFocus() == hwnd) {
    RECT f = c;
    InflateRect(&f, -3, -3);
    DrawFocusRect(p.dc, &f);
  }
}

}  // namespace

LRESULT CALLBACK buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = state<ButtonState>(hwnd);
  const UINT type = buttonType(hwnd);
  switch (message) {
    case BM_GETCHECK:
      return s.check;
    case BM_SETCHECK:
      setCheck(hwnd, static_cast<UINT>(wParam) & 3);
      return 0;
    case BM_GETSTATE:
      // The parts use separate bits, so a checked, pressed button with the focus gives 1 | 4 | 8 =
      // 13.
      return s.check | (s.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      s.pushed = wParam != 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_SETSTYLE: {
      Window* w = find(hwnd);
      // The low word holds the button's own styles; the high word, with WS_VISIBLE, WS_TABSTOP and
      // the like, must survive.
      w->style = (w->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd)) return 0;
      buttonClicked(hwnd);
      return 0;
    case WM_GETDLGCODE:
      switch (type) {
        case BS_DEFPUSHBUTTON:
          return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW:
          return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
          return DLGC_STATIC;
        default:
          return DLGC_BUTTON;
      }
    case WM_NCHITTEST:
      // Lets the mouse through to the controls that lie inside the frame.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair comes as a double click; taken as a plain press, it makes
    // its own BN_CLICKED.
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // With the capture the release arrives here even when the pointer has left the button, so
      // pushed can be taken back.
      SetCapture(hwnd);
      s.pushed = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP: {
      const bool was = s.pushed;
      s.pushed = false;
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      RECT c;
      GetClientRect(hwnd, &c);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Releasing outside the button cancels the click, and so does a release without a press
      // here.
      if (was && PtInRect(&c, p)) buttonClicked(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        s.pushed = true;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYUP:
      // A space bar pressed in another window and released here has not set pushed, so it does not
      // click.
      if (wParam == VK_SPACE && s.pushed) {
        s.pushed = false;
        buttonClicked(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (type == BS_OWNERDRAW) {
        HDC dc = GetDC(hwnd);
        sendDrawItem(hwnd, dc, ODT_BUTTON, ODA_FOCUS, message == WM_SETFOCUS ? ODS_FOCUS : 0);
        ReleaseDC(hwnd, dc);
      }
      if (styleOf(hwnd) & BS_NOTIFY) notifyParent(hwnd, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      paintButton(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 0;  // no class brush: the parent shows through
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::user
