// ComboBox: simple, drop-down and drop-down list, over the list data of
// ListData.h.
#include <algorithm>

#include "Glyphs.h"
#include "ListData.h"

namespace tesnav::user {

namespace {

// Runs a combo box as a field with the current text and a list that is either a pop-up window of
// its own (drop-down kinds) or drawn below the field (simple). comboBoxProc lets listMessage
// answer the messages about the items first and handles the rest; comboListProc serves the pop-up
// and works on the combo box's ListState, which it finds through the window's user data.
// setDropped makes and destroys the pop-up, while its callers send the CBN_ notifications around
// it. fieldHeight is the height of the window itself, dropHeight that of field and list together.
constexpr int kFieldMargin = 8;  // the field is an item high plus its frame

// The kinds are the numbers 1 to 3 in the two low bits, so they are compared, not tested as flags.
bool dropsDown(HWND hwnd) { return (styleOf(hwnd) & 3) != CBS_SIMPLE; }

// Sets the window to the field's height (the list height stays what the caller gave).
void fitField(HWND hwnd, ListState& s) {
  if (!dropsDown(hwnd)) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  if (r.bottom - r.top == s.fieldHeight) return;
  // SetWindowPos comes back as WM_WINDOWPOSCHANGING, which takes a new height for the list's.
  // Without this flag, fitting a field of 21 would turn a dropHeight of 150 into 21.
  s.sizing = true;
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, s.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.sizing = false;
}

// Measures on the screen's device context, so it works before the control has one. No font means
// the default GUI font, and a failed measurement gives 13.
int fontHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

void paintField(HWND hwnd, ListState& s, HDC dc, const RECT& field) {
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  // A disabled field is grey, its text too.
  fillRect(dc, field, gdi::systemColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  frameRect(dc, field, gdi::systemColor(COLOR_BTNSHADOW));
  // The button is 16 pixels wide, inside the one pixel frame.
  RECT arrow{field.right - 17, field.top + 1, field.right - 1, field.bottom - 1};
  drawArrowButton(dc, arrow, Arrow::Down, enabled, s.dropped);
  RECT text{field.left + 3, field.top + 1, arrow.left, field.bottom - 1};
  SetTextColor(dc, gdi::systemColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  if (!(styleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
    drawText(dc, text, s.editText, 0, true);
    return;
  }
  // The owner draws the selection field (ODS_COMBOBOXEDIT) with the current item.
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  DRAWITEMSTRUCT d{};
  d.CtlType = ODT_COMBOBOX;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  // With nothing selected this is -1 as an unsigned number, and itemData stays 0; the owner has to
  // expect both.
  d.itemID = static_cast<UINT>(s.current);
  d.itemAction = ODA_DRAWENTIRE;
  d.itemState = ODS_COMBOBOXEDIT | (GetFocus() == hwnd ? ODS_FOCUS | ODS_SELECTED : 0) |
                (enabled ? 0 : ODS_DISABLED);
  d.hwndItem = hwnd;
  d.hDC = dc;
  d.rcItem = text;
  if (s.current >= 0 && s.current < static_cast<int>(s.items.size()))
    d.itemData = static_cast<ULONG_PTR>(s.items[static_cast<size_t>(s.current)].data);
  SendMessageW(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

}  // namespace

void setDropped(HWND combo, ListState& s, bool dropped) {
  s.dropped = dropped;
  // A simple combo box only keeps the flag. Opening an open list or closing a closed one ends here
  // too, so callers need not check first.
  if (!dropsDown(combo) || dropped == (s.dropList != nullptr)) return;
  if (!dropped) {
    HWND list = s.dropList;
    // Cleared before the window goes, so that messages sent while it is destroyed find no list and
    // do not close it a second time.
    s.dropList = nullptr;
    if (IsWindow(list)) DestroyWindow(list);
    return;
  }
  RECT field;
  GetWindowRect(combo, &field);
  // What remains of the full height below the field, 150 - 21 = 129 for example, but at least one
  // row and its two border lines.
  const int height = std::max(s.dropHeight - s.fieldHeight, s.itemHeight + 2);
  // A pop-up owned by the top-level window is not clipped to the dialog and stays above it.
  s.dropList = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOPARENTNOTIFY, u"ComboLBox", u"", WS_POPUP | WS_BORDER,
                               field.left, field.bottom, field.right - field.left, height, GetAncestor(combo, GA_ROOT),
                               nullptr, nullptr, nullptr);
  if (!s.dropList) return;
  // Messages sent during creation arrive before this is set; comboListProc then has no state and
  // must cope with that.
  SetWindowLongPtrW(s.dropList, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(combo));
  // Shown without activation, so the focus stays on the combo box, whose WM_KILLFOCUS would
  // otherwise close the list.
  ShowWindow(s.dropList, SW_SHOWNA);
}

// The dropped list of a combo box: it paints the combo box's items, and a
// click picks one and closes the list.
LRESULT CALLBACK comboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  ListState* s = IsWindow(combo) ? existingState<ListState>(combo) : nullptr;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope p(hwnd);
      if (s) {
        // Rows must be measured and drawn in the combo box's font, not this window's. PaintScope
        // puts the first font back at the end.
        SelectObject(p.dc, fontOf(combo));
        paintList(combo, *s, p.client, p.dc);
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (!s) return 0;
      const int i = itemAt(combo, *s, GET_Y_LPARAM(lParam));
      // A click below the last item leaves the list open.
      if (i < 0) return 0;
      userSelect(combo, *s, i, true);
      notifyParent(combo, CBN_SELENDOK);
      // Only the combo box and its state are used from here on; hwnd is gone.
      setDropped(combo, *s, false);  // destroys this window
      notifyParent(combo, CBN_CLOSEUP);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK comboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = state<ListState>(hwnd);
  bool handled = false;
  const LRESULT r = listMessage(hwnd, s, message, wParam, lParam, true, handled);
  if (handled) return r;
  const DWORD kind = styleOf(hwnd) & 3;
  switch (message) {
    case WM_SETTEXT:
      if (kind == CBS_DROPDOWNLIST) {
        const std::u16string text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        const int found = s.items.empty() ? -1 : listFind(s, -1, text, true);
        // A drop-down list shows nothing but its items, so a text that matches none is refused and
        // the old selection stays.
        if (found < 0) return CB_ERR;
        s.current = found;
      }
      s.editText = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT:
      return textOut(s.editText, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s.editText.size());
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (kind != CBS_DROPDOWNLIST ? DLGC_HASSETSEL : 0);
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      if (!s.dropped) {
        // Sent before the list opens, so that the parent can still fill in the items.
        notifyParent(hwnd, CBN_DROPDOWN);
        setDropped(hwnd, s, true);
      } else {
        setDropped(hwnd, s, false);
        notifyParent(hwnd, CBN_CLOSEUP);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN: {
      const int i = itemForKey(s, static_cast<int>(wParam));
      if (i >= 0) userSelect(hwnd, s, i, true);
      return 0;
    }
    case WM_CHAR:
      if (kind != CBS_DROPDOWNLIST) {
        const char16_t ch = static_cast<char16_t>(wParam);
        if (ch == u'\b') {
          // Typing works at the end of the text only and leaves the current item as it is.
          if (!s.editText.empty()) s.editText.pop_back();
        } else if (ch >= 32) {
          s.editText += ch;
        } else {
          return 0;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, CBN_EDITUPDATE);
        notifyParent(hwnd, CBN_EDITCHANGE);
      }
      return 0;
    case WM_SETFOCUS:
      notifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Focus moving to the combo box's own list is no reason to close it.
      if (s.dropped && GetFocus() != s.dropList) {
        setDropped(hwnd, s, false);
        notifyParent(hwnd, CBN_CLOSEUP);
      }
      notifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_DESTROY:
      setDropped(hwnd, s, false);
      break;
    case WM_NCCREATE: {
      // A drop-down combo box is as high as its field; the height asked for is the list's.
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // No font has been set yet, so the default one gives the first height; WM_SETFONT measures
      // again.
      s.fieldHeight = fontHeight(nullptr) + kFieldMargin;
      if (dropsDown(hwnd) && cs) {
        s.dropHeight = cs->cy;
        setWindowHeight(hwnd, s.fieldHeight);
        // The scroll bars asked for are the dropped list's: the field has none.
        find(hwnd)->style &= ~(WS_VSCROLL | WS_HSCROLL);
      }
      break;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (pos && dropsDown(hwnd) && !(pos->flags & SWP_NOSIZE) && !s.sizing) {
        // A height set from outside is meant for the list: 200 asked for becomes dropHeight, and
        // the window keeps its field height.
        s.dropHeight = pos->cy;
        pos->cy = s.fieldHeight;
      }
      return 0;
    }
    case WM_SETFONT:
      s.itemHeight = fontHeight(reinterpret_cast<HFONT>(wParam));
      s.fieldHeight = s.itemHeight + kFieldMargin;
      DefWindowProcW(hwnd, message, wParam, lParam);
      fitField(hwnd, s);
      return 0;
    case CB_GETITEMHEIGHT:
      // -1 means the field, reported without its margin so that CB_SETITEMHEIGHT takes the same
      // number back.
      return static_cast<int>(wParam) == -1 ? s.fieldHeight - kFieldMargin : s.itemHeight;
    case CB_SETITEMHEIGHT:
      if (lParam <= 0 || lParam > 255) return CB_ERR;
      if (static_cast<int>(wParam) == -1) {
        s.fieldHeight = static_cast<int>(lParam) + kFieldMargin;
        fitField(hwnd, s);
      } else {
        s.itemHeight = static_cast<int>(lParam);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out) return FALSE;
      GetWindowRect(hwnd, out);
      // The full size is reported whether or not the list is open.
      if (dropsDown(hwnd)) out->bottom = out->top + std::max(s.dropHeight, s.fieldHeight);
      return TRUE;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      // Only the field shows: the dropped list of a drop-down combo box lies
      // outside its window. A simple combo box shows its list below the field.
      PaintScope p(hwnd);
      RECT field = p.client;
      if (!dropsDown(hwnd)) field.bottom = std::min<LONG>(field.bottom, field.top + s.fieldHeight);
      paintField(hwnd, s, p.dc, field);
      if (!dropsDown(hwnd)) {
        RECT list{p.client.left, field.bottom, p.client.right, p.client.bottom};
        paintList(hwnd, s, list, p.dc);
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::user
