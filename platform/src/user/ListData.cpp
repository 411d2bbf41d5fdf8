// The list data shared by ListBox and ComboBox: items, the current item,
// the list messages and the selections the user makes.
#include <algorithm>

#include "ListData.h"

namespace tesnav::user {

namespace {

// Compares what lowerAscii makes of both texts, by UTF-16 code unit and not by the rules of a
// locale.
int compareNoCase(const std::u16string& a, const std::u16string& b) {
  const std::u16string la = detail::lowerAscii(a), lb = detail::lowerAscii(b);
  return la < lb ? -1 : la == lb ? 0 : 1;
}

int listInsert(ListState& s, int at, const std::u16string& text, bool sorted) {
  if (sorted) {
    at = 0;
    // Passing over equal entries keeps duplicates in the order they were added: "b" put into a, B,
    // c lands at index 2.
    while (at < static_cast<int>(s.items.size()) && compareNoCase(s.items[static_cast<size_t>(at)].text, text) <= 0)
      ++at;
  }
  // An index out of range appends, which is how -1 in LB_INSERTSTRING comes to mean the end.
  if (at < 0 || at > static_cast<int>(s.items.size())) at = static_cast<int>(s.items.size());
  s.items.insert(s.items.begin() + at, ListItem{text, 0, false});
  // Keeps the selection on the same item when one goes in at or before it; -1 stays -1, since `at`
  // is not negative here.
  if (s.current >= at) ++s.current;
  return at;
}

}  // namespace

int listFind(const ListState& s, int after, const std::u16string& text, bool exact) {
  const int n = static_cast<int>(s.items.size());
  const std::u16string key = detail::lowerAscii(text);
  for (int k = 1; k <= n; ++k) {
    // The item at `after` is tried last: with 4 items and `after` 2 the order is 3, 0, 1, 2.
    // Passing -1 starts at item 0.
    const int i = (after + k + n) % n;
    const std::u16string item = detail::lowerAscii(s.items[static_cast<size_t>(i)].text);
    // An empty key counts as a prefix of every item, so without `exact` the first one tried
    // matches.
    if (exact ? item == key : item.compare(0, key.size(), key) == 0) return i;
  }
  return -1;
}

// No buffer size is passed in, so the caller must have room for the text and its terminator. The
// length returned leaves the terminator out, as LB_GETTEXTLEN does. A null buffer gives -1, the
// value of both LB_ERR and CB_ERR.
LRESULT copyText(const std::u16string& text, LPARAM out) {
  auto* buf = reinterpret_cast<LPWSTR>(out);
  if (!buf) return -1;
  std::copy(text.begin(), text.end(), buf);
  buf[text.size()] = 0;
  return static_cast<LRESULT>(text.size());
}

namespace {

// An owner-drawn list's item: WM_DRAWITEM to the control's parent.
void drawOwnedItem(HWND hwnd, const ListState& s, size_t i, const RECT& r, HDC dc, bool selected) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  DRAWITEMSTRUCT d{};
  // Every class other than "listbox" is reported to the parent as a combo box.
  d.CtlType = detail::lowerAscii(find(hwnd)->cls->name) == u"listbox" ? ODT_LISTBOX : ODT_COMBOBOX;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  d.itemID = static_cast<UINT>(i);
  d.itemAction = ODA_DRAWENTIRE;
  d.itemState = selected ? ODS_SELECTED : 0;
  d.hwndItem = hwnd;
  d.hDC = dc;
  d.rcItem = r;
  d.itemData = static_cast<ULONG_PTR>(s.items[i].data);
  // Sent rather than posted, because the structure is on this stack frame and the DC is only good
  // while the paint lasts.
  SendMessageW(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

}  // namespace

void paintList(HWND hwnd, ListState& s, const RECT& area, HDC dc) {
  fillRect(dc, area, gdi::systemColor(COLOR_WINDOW));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The row height is measured afresh at each paint from the font in the DC. itemAt and
  // LB_GETITEMHEIGHT use the stored value, so they follow the last paint.
  s.itemHeight = tm.tmHeight > 0 ? tm.tmHeight : 13;
  // LBS_OWNERDRAWFIXED / VARIABLE and CBS_OWNERDRAWFIXED / VARIABLE share their bits.
  const bool owned = (styleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  int y = area.top;
  for (size_t i = static_cast<size_t>(std::max(0, s.top)); i < s.items.size() && y < area.bottom; ++i) {
    RECT r{area.left, y, area.right, y + s.itemHeight};
    // There are two kinds of selection: the one current item, and the marks set item by item with
    // LB_SETSEL. Either one highlights the row.
    const bool sel = static_cast<int>(i) == s.current || s.items[i].selected;
    if (owned) {
      // The parent draws the whole row, highlight included, so nothing but the window background
      // is painted for it here.
      drawOwnedItem(hwnd, s, i, r, dc, sel);
      y += s.itemHeight;
      continue;
    }
    if (sel) fillRect(dc, r, gdi::systemColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, gdi::systemColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    std::u16string text = s.items[i].text;
    // Works on a copy, so LB_GETTEXT still returns the tabs.
    std::replace(text.begin(), text.end(), u'\t', u' ');
    RECT t = r;
    t.left += 2;
    drawText(dc, t, text, 0, true);
    y += s.itemHeight;
  }
}

LRESULT listMessage(HWND hwnd, ListState& s, UINT message, WPARAM wParam, LPARAM lParam, bool combo, bool& handled) {
  // Any return from inside the switches counts as an answer; only falling through to the end of
  // the function sets this back to false.
  handled = true;
  // The count before the message acts, which makes it the append position for LB_ADDSTRING.
  const int n = static_cast<int>(s.items.size());
  const int index = static_cast<int>(wParam);
  auto valid = [&](int i) { return i >= 0 && i < n; };
  const DWORD style = styleOf(hwnd);
  const bool sorted = combo ? (style & CBS_SORT) != 0 : (style & LBS_SORT) != 0;
  const LRESULT err = combo ? CB_ERR : LB_ERR;
  auto changed = [&]() { InvalidateRect(hwnd, nullptr, TRUE); };
  switch (combo ? message - CB_ADDSTRING + LB_ADDSTRING : message) {
    default:
      break;
  }
  UINT m = message;
  // Combo box messages are turned into their list box twins, so that one switch below serves both
  // controls. `err` and the `combo` tests there cover what differs.
  if (combo) {
    switch (message) {
      case CB_ADDSTRING:
        m = LB_ADDSTRING;
        break;
      case CB_INSERTSTRING:
        m = LB_INSERTSTRING;
        break;
      case CB_DELETESTRING:
        m = LB_DELETESTRING;
        break;
      case CB_RESETCONTENT:
        m = LB_RESETCONTENT;
        break;
      case CB_SETCURSEL:
        m = LB_SETCURSEL;
        break;
      case CB_GETCURSEL:
        m = LB_GETCURSEL;
        break;
      case CB_GETLBTEXT:
        m = LB_GETTEXT;
        break;
      case CB_GETLBTEXTLEN:
        m = LB_GETTEXTLEN;
        break;
      case CB_GETCOUNT:
        m = LB_GETCOUNT;
        break;
      case CB_GETITEMDATA:
        m = LB_GETITEMDATA;
        break;
      case CB_SETITEMDATA:
        m = LB_SETITEMDATA;
        break;
      case CB_FINDSTRING:
        m = LB_FINDSTRING;
        break;
      case CB_FINDSTRINGEXACT:
        m = LB_FINDSTRINGEXACT;
        break;
      case CB_SELECTSTRING:
        m = LB_SELECTSTRING;
        break;
      default:
        // Zero matches no case of the shared switch, so the message goes on to the combo box
        // switch further down.
        m = 0;
        break;
    }
  }
  switch (m) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const std::u16string text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      // Only LB_ADDSTRING sorts. LB_INSERTSTRING keeps the caller's index even in a sorted list,
      // and a null text becomes an empty entry.
      const int at = listInsert(s, m == LB_ADDSTRING ? n : index, text, m == LB_ADDSTRING && sorted);
      changed();
      return at;
    }
    case LB_DELETESTRING:
      if (!valid(index)) return err;
      s.items.erase(s.items.begin() + index);
      // With item 3 current, deleting item 1 makes it 2, and deleting item 3 itself leaves nothing
      // selected.
      if (s.current == index)
        s.current = -1;
      else if (s.current > index)
        --s.current;
      changed();
      return static_cast<LRESULT>(s.items.size());
    case LB_RESETCONTENT:
      s.items.clear();
      s.current = -1;
      s.top = 0;
      if (combo) s.editText.clear();
      changed();
      return combo ? CB_OKAY : 0;
    case LB_SETCURSEL:
      // An index out of range clears the selection instead of keeping the old one; -1 is the usual
      // way to ask for that. In a combo box the field text goes with it.
      if (!valid(index)) {
        s.current = -1;
        if (combo) s.editText.clear();
        changed();
        return index == -1 && !combo ? 0 : err;
      }
      // A selection made by message tells the parent nothing; only userSelect, for the user's own
      // choices, notifies.
      s.current = index;
      if (combo) s.editText = s.items[static_cast<size_t>(index)].text;
      changed();
      return index;
    case LB_GETCURSEL:
      return s.current >= 0 ? s.current : err;
    case LB_GETTEXT:
      if (!valid(index)) return err;
      return copyText(s.items[static_cast<size_t>(index)].text, lParam);
    case LB_GETTEXTLEN:
      if (!valid(index)) return err;
      return static_cast<LRESULT>(s.items[static_cast<size_t>(index)].text.size());
    case LB_GETCOUNT:
      return n;
    case LB_GETITEMDATA:
      if (!valid(index)) return err;
      return s.items[static_cast<size_t>(index)].data;
    case LB_SETITEMDATA:
      if (!valid(index)) return err;
      s.items[static_cast<size_t>(index)].data = lParam;
      return TRUE;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      if (!lParam || n == 0) return err;
      // `index` is the item to search after, so -1 searches from the top. No match gives -1, the
      // same value as `err`.
      return listFind(s, index, reinterpret_cast<LPCWSTR>(lParam), m == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      if (!lParam || n == 0) return err;
      // Matches by prefix, and a failed search leaves the present selection alone.
      const int found = listFind(s, index, reinterpret_cast<LPCWSTR>(lParam), false);
      if (found < 0) return err;
      s.current = found;
      if (combo) s.editText = s.items[static_cast<size_t>(found)].text;
      changed();
      return found;
    }
    default:
      break;
  }
  // Below are the messages that exist for only one of the two controls.
  if (!combo) {
    switch (message) {
      case LB_SETTABSTOPS:
        s.tabStops.clear();
        // The stops are copied because the array belongs to the caller. A count of 0 leaves the
        // list empty and never reads lParam.
        for (WPARAM i = 0; i < wParam; ++i) s.tabStops.push_back(reinterpret_cast<const INT*>(lParam)[i]);
        return TRUE;
      case LB_SETHORIZONTALEXTENT:
        s.horizontalExtent = index;
        return 0;
      case LB_GETHORIZONTALEXTENT:
        return s.horizontalExtent;
      case LB_GETTOPINDEX:
        return s.top;
      case LB_SETTOPINDEX:
        if (!valid(index)) return err;
        s.top = index;
        changed();
        return 0;
      case LB_GETITEMHEIGHT:
        return s.itemHeight;
      case LB_GETSEL:
        if (!valid(index)) return err;
        return s.items[static_cast<size_t>(index)].selected || s.current == index;
      case LB_SETSEL:
        // The roles are swapped in this message: wParam is the new state and lParam the item, with
        // -1 for all items.
        if (lParam == -1) {
          for (auto& it : s.items) it.selected = wParam != 0;
        } else if (valid(static_cast<int>(lParam))) {
          s.items[static_cast<size_t>(lParam)].selected = wParam != 0;
        } else {
          return err;
        }
        changed();
        return 0;
      default:
        break;
    }
  } else {
    switch (message) {
      case CB_SHOWDROPDOWN:
        setDropped(hwnd, s, wParam != 0);
        changed();
        return TRUE;
      case CB_GETDROPPEDSTATE:
        return s.dropped;
      case CB_LIMITTEXT:
        return TRUE;
      case CB_GETEDITSEL:
        return 0;
      case CB_SETEDITSEL:
        return TRUE;
      default:
        break;
    }
  }
  handled = false;
  return 0;
}

// A selection the user made: the new item, then the notification.
void userSelect(HWND hwnd, ListState& s, int index, bool combo) {
  if (index < 0 || index >= static_cast<int>(s.items.size())) return;
  // Picking the current item again repaints but sends no change notification.
  const bool change = s.current != index;
  // The state is brought up to date before the parent is notified, since its handler commonly asks
  // for the current item at once.
  s.current = index;
  if (combo) s.editText = s.items[static_cast<size_t>(index)].text;
  InvalidateRect(hwnd, nullptr, TRUE);
  if (combo) {
    if (change) notifyParent(hwnd, CBN_SELCHANGE);
  } else if (change && (styleOf(hwnd) & LBS_NOTIFY)) {
    notifyParent(hwnd, LBN_SELCHANGE);
  }
}

int itemForKey(const ListState& s, int virtualKey) {
  const int n = static_cast<int>(s.items.size());
  if (!n) return -1;
  switch (virtualKey) {
    case VK_UP:
      // With nothing selected (-1) both Up and Down go to item 0. At either end of the list the
      // item stays where it is.
      return std::max(0, s.current - 1);
    case VK_DOWN:
      return std::min(n - 1, s.current + 1);
    case VK_HOME:
      return 0;
    case VK_END:
      return n - 1;
    default:
      return -1;
  }
}

int itemAt(HWND hwnd, ListState& s, int y) {
  // Keeps the division below from dividing by zero.
  if (s.itemHeight <= 0) s.itemHeight = 13;
  // With top 5 and rows of 13 pixels, y = 30 falls on item 7. A point below the last entry gives
  // -1.
  const int i = s.top + y / s.itemHeight;
  (void)hwnd;
  return i >= 0 && i < static_cast<int>(s.items.size()) ? i : -1;
}

// The user picks an item of a list box or combo box.
bool userSelectItem(HWND hwnd, int index) {
  Window* w = find(hwnd);
  if (!w) return false;
  const bool combo = detail::lowerAscii(w->cls->name) == u"combobox";
  const bool list = detail::lowerAscii(w->cls->name) == u"listbox";
  if (!combo && !list) return false;
  // The class has to be checked before this, because the window's state is read here as that of a
  // list.
  auto& s = state<ListState>(hwnd);
  if (index < 0 || index >= static_cast<int>(s.items.size())) return false;
  if (combo) {
    if (!s.dropped) {
      // The parent is told before the list opens, as it may fill the list in answer. For a closed
      // combo box the order is CBN_DROPDOWN, CBN_SELCHANGE if the item changed, CBN_SELENDOK,
      // CBN_CLOSEUP.
      notifyParent(hwnd, CBN_DROPDOWN);
      setDropped(hwnd, s, true);
    }
    // Checks the index once more, which matters when the handler of CBN_DROPDOWN has changed the
    // items.
    userSelect(hwnd, s, index, true);
    setDropped(hwnd, s, false);
    notifyParent(hwnd, CBN_SELENDOK);
    notifyParent(hwnd, CBN_CLOSEUP);
  } else {
    userSelect(hwnd, s, index, false);
  }
  return true;
}

std::vector<std::u16string> listItems(HWND hwnd) {
  std::vector<std::u16string> out;
  Window* w = find(hwnd);
  if (!w) return out;
  const std::u16string name = detail::lowerAscii(w->cls->name);
  // A window of another class gives an empty result, just as an unknown handle does.
  if (name != u"combobox" && name != u"listbox") return out;
  for (auto& it : state<ListState>(hwnd).items) out.push_back(it.text);
  return out;
}

}  // namespace tesnav::user
