// Edit: single and multi-line text, the selection, the limit and the
// notifications of typing and of WM_SETTEXT.
#include <algorithm>
#include <cstring>

#include "ControlKit.h"

namespace tesnav::user {

namespace {

// The selection is a pair of offsets into text, counted in UTF-16 units. EM_SETSEL can leave
// selStart above selEnd, so code that needs the range sorts the two first; when they are equal
// there is only a caret.
struct EditState : ControlState {
  std::u16string text;
  DWORD selStart = 0, selEnd = 0;
  DWORD limit = 0x7FFFFFFE;
  // Zero means the text is drawn as it is; anything else is drawn in place of each character.
  WCHAR password = 0;
  bool modified = false;
  int firstLine = 0;  // the line at the top of a multi-line edit that scrolls
};

// Only line feeds count: "a\r\nb" has 2 lines, "a\r\n" also 2, and empty text 1. Lines made by
// wrapping are not included.
int lineCount(const std::u16string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n')); }

int lineHeightOf(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, fontOf(hwnd));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The old font goes back before the DC is released, so the control's font is not left selected
  // in it.
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // The fallback keeps the height above zero, since shownLines divides by it.
  return metrics.tmHeight > 0 ? static_cast<int>(metrics.tmHeight) : 13;
}

// The lines a multi-line edit shows at once.
int shownLines(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // The 2 pixels are the one-pixel margin at top and bottom that paintEdit also leaves. A client
  // height of 54 with 13-pixel lines shows 52 / 13 = 4 lines. At least 1 is returned, even for a
  // tiny window.
  return std::max(1, static_cast<int>(client.bottom - client.top - 2) / lineHeightOf(hwnd));
}

// A multi-line edit with a vertical bar scrolls its lines: the bar's range
// is its lines, its page the lines it shows, its thumb the line at the top.
void scrollTo(HWND hwnd, int line) {
  if (!(styleOf(hwnd) & ES_MULTILINE) || !(styleOf(hwnd) & WS_VSCROLL)) return;
  auto& s = state<EditState>(hwnd);
  const int lines = lineCount(s.text), page = shownLines(hwnd);
  // Clamps the request so that the last page stays full. With 10 lines and a page of 4 the top
  // lies between 0 and 6; with 3 lines, 3 - 4 is negative and the top is 0. Callers can therefore
  // pass any line.
  const int top = std::max(0, std::min(line, lines - page));
  // The range is inclusive, so it ends at lines - 1.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, lines - 1, static_cast<UINT>(page), top, 0};
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  if (top != s.firstLine) InvalidateRect(hwnd, nullptr, TRUE);
  s.firstLine = top;
}

// The line a scroll-bar action asks for.
int scrolledLine(HWND hwnd, int code) {
  // The results are not clamped here: a line up from the top gives -1, which scrollTo turns into
  // 0.
  const int top = state<EditState>(hwnd).firstLine, page = shownLines(hwnd);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  switch (code) {
    case SB_LINEUP:
      return top - 1;
    case SB_LINEDOWN:
      return top + 1;
    case SB_PAGEUP:
      return top - page;
    case SB_PAGEDOWN:
      return top + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The thumb is read through GetScrollInfo because the message itself carries only 16 bits of
      // position.
      GetScrollInfo(hwnd, SB_VERT, &info);
      return info.nTrackPos;
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      // A line far past the end, which scrollTo brings back to the last full page.
      return 0x7FFFFFF;
    default:
      return top;
  }
}

// EN_UPDATE, then EN_CHANGE (which a multi-line edit leaves out for WM_SETTEXT).
void editChanged(HWND hwnd, bool byText = false) {
  InvalidateRect(hwnd, nullptr, TRUE);
  // Asking for the current top line again refreshes the bar's range and moves the top back if the
  // text has become shorter.
  scrollTo(hwnd, state<EditState>(hwnd).firstLine);
  notifyParent(hwnd, EN_UPDATE);
  if (byText && (styleOf(hwnd) & ES_MULTILINE)) return;
  // The parent may destroy the edit while handling EN_UPDATE, so the handle is checked before the
  // second notification.
  if (IsWindow(hwnd)) notifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection; false (and EN_MAXTEXT) when the limit refuses it.
bool editReplace(HWND hwnd, const std::u16string& with, bool notify) {
  auto& s = state<EditState>(hwnd);
  const DWORD a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
  std::u16string insert = with;
  const DWORD style = styleOf(hwnd);
  // Only the inserted copy is converted, and only the ASCII letters, whose two cases lie 32 apart.
  // Text already in the edit keeps its case.
  for (auto& ch : insert) {
    if (style & ES_UPPERCASE) ch = static_cast<char16_t>(ch >= u'a' && ch <= u'z' ? ch - 32 : ch);
    if (style & ES_LOWERCASE) ch = static_cast<char16_t>(ch >= u'A' && ch <= u'Z' ? ch + 32 : ch);
  }
  // The selected part is taken off before the limit is tested. With 10 characters, a limit of 10
  // and 3 selected, inserting 3 gives 10 and passes, while inserting 4 gives 11 and is refused
  // with the text unchanged.
  const size_t newLength = s.text.size() - (b - a) + insert.size();
  if (newLength > s.limit) {
    if (notify) notifyParent(hwnd, EN_MAXTEXT);
    return false;
  }
  s.text.replace(a, b - a, insert);
  // Leaves a caret just after the insertion: 3 characters put in at offset 2 place it at 5.
  s.selStart = s.selEnd = a + static_cast<DWORD>(insert.size());
  s.modified = true;
  if (notify) editChanged(hwnd);
  return true;
}

void paintEdit(HWND hwnd) {
  auto& s = state<EditState>(hwnd);
  PaintScope p(hwnd);
  const DWORD style = styleOf(hwnd);
  // Read-only and disabled edits both get the grey background, but only a disabled one gets grey
  // text.
  const bool grey = (style & ES_READONLY) || !IsWindowEnabled(hwnd);
  fillRect(p.dc, p.client, gdi::systemColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
  std::u16string shown = s.text;
  // The mask has the length of the text and goes into a copy, so the stored text stays readable by
  // WM_GETTEXT.
  if (s.password) shown.assign(s.text.size(), s.password);
  RECT r = p.client;
  InflateRect(&r, -1, -1);
  r.top -= s.firstLine * lineHeightOf(hwnd);
  SetTextColor(p.dc, gdi::systemColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  // A multi-line edit that neither scrolls sideways nor has a horizontal bar
  // wraps its lines at its width.
  const bool wraps = (style & ES_MULTILINE) && !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
  drawText(p.dc, r, shown, (style & ES_CENTER) ? 1 : (style & ES_RIGHT) ? 2 : 0, !(style & ES_MULTILINE),
           wraps ? kTextWrap : 0);
}

}  // namespace

LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = state<EditState>(hwnd);
  const DWORD style = styleOf(hwnd);
  switch (message) {
    case WM_NCCREATE: {
      if (style & ES_PASSWORD) s.password = u'*';
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // A window name can be a resource ordinal instead of a pointer, and reading that as a string
      // would fault. The first text is stored without notifying the parent.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s.text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      s.text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      s.selStart = s.selEnd = 0;
      s.modified = false;
      editChanged(hwnd, true);
      return TRUE;
    case WM_GETTEXT:
      return textOut(s.text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s.text.size());
    case EM_GETSEL: {
      const DWORD a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
      // The pointers receive the full offsets, while the return value has 16 bits for each and
      // stops at 65535.
      return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      const int len = static_cast<int>(s.text.size());
      int a = static_cast<int>(static_cast<INT_PTR>(wParam)), b = static_cast<int>(lParam);
      // A start of -1 drops the selection and leaves the caret at selEnd; the end passed in is
      // ignored.
      if (a == -1) {
        s.selStart = s.selEnd;
        return 0;
      }
      // A negative or too large offset becomes the text length. With 5 characters, (0, -1) selects
      // 0 to 5 and (2, 99) selects 2 to 5.
      if (b < 0 || b > len) b = len;
      if (a < 0 || a > len) a = len;
      s.selStart = static_cast<DWORD>(a);
      s.selEnd = static_cast<DWORD>(b);
      return 0;
    }
    case EM_REPLACESEL:
      editReplace(hwnd, lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string(), true);
      return 0;
    case EM_LIMITTEXT:
      // Zero restores the default limit. Text already in the edit is not cut.
      s.limit = wParam ? static_cast<DWORD>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return s.limit;
    case EM_SETPASSWORDCHAR:
      s.password = static_cast<WCHAR>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return s.password;
    case EM_SETREADONLY: {
      Window* w = find(hwnd);
      if (wParam)
        w->style |= ES_READONLY;
      else
        w->style &= ~ES_READONLY;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY:
      return s.modified;
    case EM_SETMODIFY:
      s.modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return lineCount(s.text);
    case EM_GETFIRSTVISIBLELINE:
      return s.firstLine;
    case EM_LINESCROLL:
      scrollTo(hwnd, s.firstLine + static_cast<int>(lParam));
      return TRUE;
    case WM_VSCROLL:
      scrollTo(hwnd, scrolledLine(hwnd, LOWORD(wParam)));
      return 0;
    case WM_MOUSEWHEEL:
      if (!(style & ES_MULTILINE) || !(style & WS_VSCROLL)) break;
      // One wheel notch of 120 moves three lines, upwards for a positive delta. Multiplying before
      // dividing keeps partial notches: a delta of 40 still moves one line.
      scrollTo(hwnd, s.firstLine - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
      return 0;
    case WM_SIZE:
      // A new height changes the page, so the bar is set again and the top line clamped.
      scrollTo(hwnd, s.firstLine);
      break;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // A multi-line edit wants every key but a plain Tab, which leaves it;
      // Ctrl+Tab types a tab into it.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      // GetKeyState is negative while a key is held, so a value of zero or more means Ctrl is up.
      const bool plainTab = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0;
      if ((style & ES_MULTILINE) && !plainTab) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      notifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      notifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_CHAR: {
      const char16_t ch = static_cast<char16_t>(wParam);
      if (style & ES_READONLY) {
        MessageBeep(0);
        return 0;
      }
      if (ch == u'\b') {
        if (s.selStart == s.selEnd) {
          if (s.selStart == 0) return 0;
          // With no selection, Backspace selects the character before the caret and lets
          // editReplace delete it: in "abc" with the caret at 3, the range 2 to 3 goes and "ab"
          // remains.
          s.selStart -= 1;
        }
        editReplace(hwnd, u"", true);
        return 0;
      }
      if (ch == u'\r') {
        // Both characters go in as one insertion, so the limit takes or refuses them together.
        // Without ES_WANTRETURN nothing is typed, and the VK_RETURN case of WM_KEYDOWN presses the
        // dialog's default button.
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) editReplace(hwnd, u"\r\n", true);
        return 0;
      }
      if (ch == u'\t' && (style & ES_MULTILINE)) {
        editReplace(hwnd, u"\t", true);
        return 0;
      }
      if (ch < 32) return 0;
      // ES_NUMBER filters typing only; EM_REPLACESEL and WM_SETTEXT can still bring in other
      // characters.
      if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) {
        MessageBeep(0);
        return 0;
      }
      editReplace(hwnd, std::u16string(1, ch), true);
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_DELETE:
          if (style & ES_READONLY) return 0;
          if (s.selStart == s.selEnd) {
            if (s.selEnd >= s.text.size()) return 0;
            // Delete works like Backspace but selects forwards: in "abc" with the caret at 0 it
            // removes "a". At the end of the text it returns earlier, without a notification.
            s.selEnd += 1;
          }
          editReplace(hwnd, u"", true);
          return 0;
        case VK_LEFT:
          // The arrows start from selEnd and collapse any selection. Offsets stop at 0 on the left
          // and at the text length on the right.
          s.selStart = s.selEnd = s.selEnd ? s.selEnd - 1 : 0;
          return 0;
        case VK_RIGHT:
          s.selStart = s.selEnd = std::min<DWORD>(s.selEnd + 1, static_cast<DWORD>(s.text.size()));
          return 0;
        case VK_HOME:
          s.selStart = s.selEnd = 0;
          return 0;
        case VK_END:
          s.selStart = s.selEnd = static_cast<DWORD>(s.text.size());
          return 0;
        case VK_RETURN:
          if ((style & ES_MULTILINE) && !(style & ES_WANTRETURN)) {
            if (HWND dialog = dialogOf(hwnd)) {
              const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
              // The low word of the reply is an id only when the high word is DC_HASDEFID;
              // otherwise IDOK is used.
              const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
              SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            }
          }
          return 0;
        case VK_ESCAPE:
          if (style & ES_MULTILINE)
            if (HWND dialog = dialogOf(hwnd)) PostMessageW(dialog, WM_CLOSE, 0, 0);
          return 0;
        default:
          return 0;
      }
    case WM_ERASEBKGND:
      // Reports the background as erased, because paintEdit fills the whole client area itself.
      return 1;
    case WM_PAINT:
      paintEdit(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::user
