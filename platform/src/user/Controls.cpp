// The standard controls: Button (push, check box, radio, group box, owner
// draw), Static, Edit, ListBox, ComboBox and ScrollBar, with the
// notifications Windows sends for user actions (programmatic changes send
// nothing, except WM_SETTEXT on an Edit).
#include <algorithm>
#include <cstring>

#include "UserInternal.h"

namespace tesnav::user {

namespace {

// Implements the standard control classes as window procedures over small state objects. state<T>
// makes the object on first use and hangs it on the Window; the cast is unchecked, so one window
// must be asked for one T only. The list box and combo box share ListState and pass each message
// to listMessage first, while scroll positions live in the Window itself, so that the scroll
// functions serve both scroll bar controls and window bars. Procedures change the state,
// invalidate and notify the parent, and WM_PAINT draws later. userScroll and userSelectItem play a
// user's action from code.
template <class T>
T& state(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w->control) w->control = std::make_unique<T>();
  return static_cast<T&>(*w->control);
}

// The window must exist: the result of find is used untested.
DWORD styleOf(HWND hwnd) { return find(hwnd)->style; }

// Ties BeginPaint and EndPaint to a scope, so that a paint branch can return early. The old font
// is selected back before EndPaint, because the device context must not be given up with the
// control's font still in it.
struct PaintScope {
  HWND hwnd;
  PAINTSTRUCT ps{};
  HDC dc;
  HGDIOBJ oldFont;
  RECT client{};
  explicit PaintScope(HWND h) : hwnd(h) {
    dc = BeginPaint(h, &ps);
    oldFont = SelectObject(dc, fontOf(h));
    GetClientRect(h, &client);
    SetTextColor(dc, IsWindowEnabled(h) ? gdi::systemColor(COLOR_BTNTEXT) : gdi::systemColor(COLOR_GRAYTEXT));
  }
  ~PaintScope() {
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
  }
};

// The parent draws while SendMessageW runs, so dc has to stay valid only until this returns.
// itemID and itemData remain 0, which suits controls without items.
void sendDrawItem(HWND hwnd, HDC dc, UINT type, UINT action, UINT itemState) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  DRAWITEMSTRUCT d{};
  d.CtlType = type;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  d.itemAction = action;
  d.itemState = itemState;
  d.hwndItem = hwnd;
  d.hDC = dc;
  GetClientRect(hwnd, &d.rcItem);
  SendMessageW(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

// ---- Button ----

struct ButtonState : ControlState {
  // A BST_ value; the two low bits are all that BM_SETCHECK stores.
  UINT check = 0;
  // True from a press to its release. A release counts as a click only while this is set.
  bool pushed = false;
};

UINT buttonType(HWND hwnd) { return styleOf(hwnd) & BS_TYPEMASK; }

// Changes the check of the automatic types, then repaints and sends BN_CLICKED for all of them.
// Plain check boxes and radio buttons keep their check until the owner sends BM_SETCHECK.
void buttonClicked(HWND hwnd) {
  auto& s = state<ButtonState>(hwnd);
  switch (buttonType(hwnd)) {
    // An indeterminate box (2) is cleared too.
    case BS_AUTOCHECKBOX: s.check = s.check ? 0 : 1; break;
    case BS_AUTO3STATE: s.check = (s.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON: {
      // Check this one, clear the other automatic radio buttons of its group.
      HWND parent = GetParent(hwnd);
      Window* p = find(parent);
      s.check = BST_CHECKED;
      if (p) {
        auto& sib = p->children;
        auto it = std::find(sib.begin(), sib.end(), hwnd);
        size_t i = static_cast<size_t>(it - sib.begin());
        // The group begins at the nearest child before or at this one that has WS_GROUP. For
        // children A (group), B, C, D (group) and a click on C, start is A's index, A and B are
        // cleared and D ends the loop.
        size_t start = i;
        while (start > 0 && !(styleOf(sib[start]) & WS_GROUP)) --start;
        for (size_t k = start; k < sib.size(); ++k) {
          // The first child of the group has the flag itself and must not end the loop.
          if (k > start && (styleOf(sib[k]) & WS_GROUP)) break;
          // Labels and edit fields may stand inside the group, and their low style bits have other
          // meanings.
          if (sib[k] == hwnd || !(find(sib[k])->cls->name == u"Button")) continue;
          if ((styleOf(sib[k]) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            state<ButtonState>(sib[k]).check = 0;
            // Each cleared sibling is a window of its own and needs its own repaint.
            InvalidateRect(sib[k], nullptr, TRUE);
          }
        }
      }
      break;
    }
    default: break;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  notifyParent(hwnd, BN_CLICKED);
}

void paintButton(HWND hwnd) {
  auto& s = state<ButtonState>(hwnd);
  PaintScope p(hwnd);
  const UINT type = buttonType(hwnd);
  const std::u16string text = find(hwnd)->text;
  const RECT& c = p.client;
  if (type == BS_OWNERDRAW) {
    // The owner gets the state as ODS_ flags and draws everything; nothing is drawn here before or
    // after.
    UINT st = 0;
    if (GetFocus() == hwnd) st |= ODS_FOCUS;
    if (s.pushed) st |= ODS_SELECTED;
    if (!IsWindowEnabled(hwnd)) st |= ODS_DISABLED;
    sendDrawItem(hwnd, p.dc, ODT_BUTTON, ODA_DRAWENTIRE, st);
    return;
  }
  if (type == BS_GROUPBOX) {
    // Half the caption's 13 pixels stand above the frame line.
    RECT frame{c.left, c.top + 6, c.right, c.bottom};
    frameRect(p.dc, frame, gdi::systemColor(COLOR_BTNSHADOW));
    RECT label{c.left + 8, c.top, c.right - 8, c.top + 13};
    SIZE size{};
    GetTextExtentPoint32W(p.dc, text.c_str(), static_cast<int>(text.size()), &size);
    // Wipes the line behind the caption. For a text 40 pixels wide this runs from 2 pixels before
    // the label to 2 after it, 44 in all; an empty text must not cut the line.
    if (!text.empty()) fillRect(p.dc, RECT{label.left - 2, c.top, label.left + size.cx + 2, c.top + 13},
                                gdi::systemColor(COLOR_BTNFACE));
    drawText(p.dc, label, text, 0, false);
    return;
  }
  if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
      type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
    // Puts the spare height half above the mark: 20 - 13 = 7 gives 3 rows above and 4 below.
    const int top = c.top + (c.bottom - c.top - 13) / 2;
    RECT box{c.left, top, c.left + 13, top + 13};
    fillRect(p.dc, box, gdi::systemColor(COLOR_WINDOW));
    frameRect(p.dc, box, gdi::systemColor(COLOR_BTNSHADOW));
    // A block of 7 by 7 pixels, 3 in from each edge of the 13 pixel box; the indeterminate block
    // below differs in colour only.
    if (s.check == BST_CHECKED) fillRect(p.dc, RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3},
                                         gdi::systemColor(COLOR_WINDOWTEXT));
    if (s.check == BST_INDETERMINATE)
      fillRect(p.dc, RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3},
               gdi::systemColor(COLOR_GRAYTEXT));
    RECT label{c.left + 17, c.top, c.right, c.bottom};
    drawText(p.dc, label, text, 0, true);
    if (GetFocus() == hwnd) DrawFocusRect(p.dc, &label);
    return;
  }
  fillRect(p.dc, c, gdi::systemColor(s.pushed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  frameRect(p.dc, c, gdi::systemColor(type == BS_DEFPUSHBUTTON ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW));
  drawText(p.dc, c, text, 1, true);
  if (GetFocus() == hwnd) {
    // A copy, because c refers to the client rectangle itself.
    RECT f = c;
    InflateRect(&f, -3, -3);
    DrawFocusRect(p.dc, &f);
  }
}

// ---- Edit ----

struct EditState : ControlState {
  std::u16string text;
  // Positions in UTF-16 units, from 0 to the text's length. selStart may lie after selEnd, so
  // users of the pair sort it first. selEnd acts as the caret: the arrow keys move from it.
  DWORD selStart = 0, selEnd = 0;
  // Applies to typing and EM_REPLACESEL through editReplace; WM_SETTEXT does not look at it.
  DWORD limit = 0x7FFFFFFE;
  // 0 shows the text itself.
  WCHAR password = 0;
  // Set by each accepted replacement, cleared by WM_SETTEXT, and open to the owner through
  // EM_SETMODIFY.
  bool modified = false;
};

// The handler of EN_UPDATE may destroy the control, hence the test before EN_CHANGE. Callers must
// not use the edit's state after this.
void editChanged(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  notifyParent(hwnd, EN_UPDATE);
  if (IsWindow(hwnd)) notifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection; false (and EN_MAXTEXT) when the limit refuses it.
bool editReplace(HWND hwnd, const std::u16string& with, bool notify) {
  auto& s = state<EditState>(hwnd);
  // Sorted, so a is where the text is cut and b - a cannot wrap below zero.
  const DWORD a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
  std::u16string insert = with;
  const DWORD style = styleOf(hwnd);
  for (auto& ch : insert) {
    // Only ASCII letters change case, for example 'a' (97) to 'A' (65). This happens on the copy,
    // before the length test, and covers pasted text as well as typed.
    if (style & ES_UPPERCASE) ch = static_cast<char16_t>(ch >= u'a' && ch <= u'z' ? ch - 32 : ch);
    if (style & ES_LOWERCASE) ch = static_cast<char16_t>(ch >= u'A' && ch <= u'Z' ? ch + 32 : ch);
  }
  // The selection goes before the new text comes, so it counts in favour: 10 characters, 3 of them
  // selected, and 5 new ones make 12. A limit of 12 accepts that and 11 refuses it, with text and
  // selection unchanged.
  const size_t newLength = s.text.size() - (b - a) + insert.size();
  if (newLength > s.limit) {
    if (notify) notifyParent(hwnd, EN_MAXTEXT);
    return false;
  }
  s.text.replace(a, b - a, insert);
  // The caret ends up behind the inserted text; for a deletion that is the start of the removed
  // part.
  s.selStart = s.selEnd = a + static_cast<DWORD>(insert.size());
  s.modified = true;
  // Text, caret and modified flag are complete by now, because the parent may read them while it
  // handles the notification.
  if (notify) editChanged(hwnd);
  return true;
}

void paintEdit(HWND hwnd) {
  auto& s = state<EditState>(hwnd);
  PaintScope p(hwnd);
  const DWORD style = styleOf(hwnd);
  const bool grey = (style & ES_READONLY) || !IsWindowEnabled(hwnd);
  fillRect(p.dc, p.client, gdi::systemColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
  std::u16string shown = s.text;
  // Same length as the text, so nothing but the number of characters shows.
  if (s.password) shown.assign(s.text.size(), s.password);
  RECT r = p.client;
  InflateRect(&r, -1, -1);
  SetTextColor(p.dc, gdi::systemColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  drawText(p.dc, r, shown, (style & ES_CENTER) ? 1 : (style & ES_RIGHT) ? 2 : 0, !(style & ES_MULTILINE));
}

// ---- list data shared by ListBox and ComboBox ----

struct ListItem {
  std::u16string text;
  // The owner's own value, stored and handed back without being interpreted.
  LPARAM data = 0;
  // The mark LB_SETSEL sets, kept apart from the current item. Painting and LB_GETSEL take an item
  // as selected when either applies.
  bool selected = false;
};

struct ListState : ControlState {
  std::vector<ListItem> items;
  // -1 for none, otherwise a valid index; insertions and deletions move it along with its item.
  int current = -1;
  // Index of the first row drawn. itemAt adds it back to turn a click into an item.
  int top = 0;
  int horizontalExtent = 0;
  std::vector<int> tabStops;
  bool dropped = false;
  // The text in a combo box's field. It follows the selection, but typing can make it differ from
  // every item.
  std::u16string editText;
  // A first guess; paintList replaces it with the height of the font in use.
  int itemHeight = 13;
};

// Gives -1, 0 or 1. Only ASCII letters are folded; other characters sort by their code.
int compareNoCase(const std::u16string& a, const std::u16string& b) {
  const std::u16string la = detail::lowerAscii(a), lb = detail::lowerAscii(b);
  return la < lb ? -1 : la == lb ? 0 : 1;
}

// Searches in a circle and starts after the given item, which is itself tried last: with 5 items
// and after = 3 the order is 4, 0, 1, 2, 3. With after = -1 it starts at item 0. Without exact, an
// item matches when it begins with the text, so an empty text matches the first item tried.
int listFind(const ListState& s, int after, const std::u16string& text, bool exact) {
  const int n = static_cast<int>(s.items.size());
  const std::u16string key = detail::lowerAscii(text);
  for (int k = 1; k <= n; ++k) {
    const int i = (after + k + n) % n;
    const std::u16string item = detail::lowerAscii(s.items[static_cast<size_t>(i)].text);
    if (exact ? item == key : item.compare(0, key.size(), key) == 0) return i;
  }
  return -1;
}

int listInsert(ListState& s, int at, const std::u16string& text, bool sorted) {
  // Goes behind items that compare equal, so they keep the order they were added in: "B" into a,
  // b, d lands at index 2. This relies on the items being in order already.
  if (sorted) {
    at = 0;
    while (at < static_cast<int>(s.items.size()) && compareNoCase(s.items[static_cast<size_t>(at)].text, text) <= 0) ++at;
  }
  // A position outside the list, such as -1, means the end.
  if (at < 0 || at > static_cast<int>(s.items.size())) at = static_cast<int>(s.items.size());
  s.items.insert(s.items.begin() + at, ListItem{text, 0, false});
  // Keeps the selection on the same item: current 2 becomes 3 after an insertion at 1. No
  // selection (-1) stays as it is, since at is 0 or more.
  if (s.current >= at) ++s.current;
  return at;
}

// The message carries no buffer size, so the sender must provide room for the length plus the
// terminating zero, which it can ask for beforehand with the text length message.
LRESULT copyText(const std::u16string& text, LPARAM out) {
  auto* buf = reinterpret_cast<LPWSTR>(out);
  if (!buf) return -1;
  std::copy(text.begin(), text.end(), buf);
  buf[text.size()] = 0;
  return static_cast<LRESULT>(text.size());
}

void paintList(HWND hwnd, ListState& s, const RECT& area, HDC dc) {
  fillRect(dc, area, gdi::systemColor(COLOR_WINDOW));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // Stored, not only used: itemAt divides by it, so clicks are resolved with the height of the
  // rows last drawn.
  s.itemHeight = tm.tmHeight > 0 ? tm.tmHeight : 13;
  int y = area.top;
  // Ends at the lower edge; the last row drawn may be cut off by it.
  for (size_t i = static_cast<size_t>(std::max(0, s.top)); i < s.items.size() && y < area.bottom; ++i) {
    RECT r{area.left, y, area.right, y + s.itemHeight};
    const bool sel = static_cast<int>(i) == s.current || s.items[i].selected;
    if (sel) fillRect(dc, r, gdi::systemColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, gdi::systemColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    std::u16string text = s.items[i].text;
    // Done on the copy, so the item still hands out its tabs.
    std::replace(text.begin(), text.end(), u'\t', u' ');
    RECT t = r;
    t.left += 2;
    drawText(dc, t, text, 0, true);
    y += s.itemHeight;
  }
  (void)hwnd;
}

// Answers the data messages of both classes. Combo box messages are first translated to their list
// box twins so that one switch serves both; what has no twin is looked up in the class's own
// switch further down. handled starts out true and is cleared only at the very end, which tells
// the calling procedure to go on with the message itself.
LRESULT listMessage(HWND hwnd, ListState& s, UINT message, WPARAM wParam, LPARAM lParam, bool combo, bool& handled) {
  handled = true;
  // Taken before any change, so valid() refers to the items as they were when the message came in.
  const int n = static_cast<int>(s.items.size());
  const int index = static_cast<int>(wParam);
  auto valid = [&](int i) { return i >= 0 && i < n; };
  const DWORD style = styleOf(hwnd);
  const bool sorted = combo ? (style & CBS_SORT) != 0 : (style & LBS_SORT) != 0;
  const LRESULT err = combo ? CB_ERR : LB_ERR;
  auto changed = [&]() { InvalidateRect(hwnd, nullptr, TRUE); };
  switch (combo ? message - CB_ADDSTRING + LB_ADDSTRING : message) {
    default: break;
  }
  UINT m = message;
  if (combo) {
    switch (message) {
      case CB_ADDSTRING: m = LB_ADDSTRING; break;
      case CB_INSERTSTRING: m = LB_INSERTSTRING; break;
      case CB_DELETESTRING: m = LB_DELETESTRING; break;
      case CB_RESETCONTENT: m = LB_RESETCONTENT; break;
      case CB_SETCURSEL: m = LB_SETCURSEL; break;
      case CB_GETCURSEL: m = LB_GETCURSEL; break;
      case CB_GETLBTEXT: m = LB_GETTEXT; break;
      case CB_GETLBTEXTLEN: m = LB_GETTEXTLEN; break;
      case CB_GETCOUNT: m = LB_GETCOUNT; break;
      case CB_GETITEMDATA: m = LB_GETITEMDATA; break;
      case CB_SETITEMDATA: m = LB_SETITEMDATA; break;
      case CB_FINDSTRING: m = LB_FINDSTRING; break;
      case CB_FINDSTRINGEXACT: m = LB_FINDSTRINGEXACT; break;
      case CB_SELECTSTRING: m = LB_SELECTSTRING; break;
      // 0 matches no case of the next switch, so the message goes on to the combo box's own cases.
      default: m = 0; break;
    }
  }
  switch (m) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const std::u16string text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      // Only adding sorts. An insertion keeps the index the sender gave even in a sorted list, and
      // adding without sorting passes n, the end.
      const int at = listInsert(s, m == LB_ADDSTRING ? n : index, text, m == LB_ADDSTRING && sorted);
      changed();
      return at;
    }
    case LB_DELETESTRING:
      if (!valid(index)) return err;
      s.items.erase(s.items.begin() + index);
      // Deleting the selected item leaves none selected; deleting one before it moves the index,
      // from 3 to 2 for instance, so that it still names the same item.
      if (s.current == index) s.current = -1;
      else if (s.current > index) --s.current;
      changed();
      // The number of items left, not n, which is the count before the deletion.
      return static_cast<LRESULT>(s.items.size());
    case LB_RESETCONTENT:
      s.items.clear();
      s.current = -1;
      s.top = 0;
      if (combo) s.editText.clear();
      changed();
      return combo ? CB_OKAY : 0;
    case LB_SETCURSEL:
      // An index that names no item, -1 included, clears the selection.
      if (!valid(index)) {
        s.current = -1;
        if (combo) s.editText.clear();
        changed();
        return index == -1 && !combo ? 0 : err;
      }
      s.current = index;
      // The field shows the selected item, so both change together.
      if (combo) s.editText = s.items[static_cast<size_t>(index)].text;
      changed();
      return index;
    case LB_GETCURSEL: return s.current >= 0 ? s.current : err;
    case LB_GETTEXT:
      if (!valid(index)) return err;
      return copyText(s.items[static_cast<size_t>(index)].text, lParam);
    case LB_GETTEXTLEN:
      if (!valid(index)) return err;
      return static_cast<LRESULT>(s.items[static_cast<size_t>(index)].text.size());
    case LB_GETCOUNT: return n;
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
      // listFind's -1 for nothing found is the same value as LB_ERR and CB_ERR. The index is the
      // item to start after, -1 for the whole list from its beginning.
      return listFind(s, index, reinterpret_cast<LPCWSTR>(lParam), m == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      if (!lParam || n == 0) return err;
      // Matches the beginning of an item, not the whole of it.
      const int found = listFind(s, index, reinterpret_cast<LPCWSTR>(lParam), false);
      if (found < 0) return err;
      s.current = found;
      if (combo) s.editText = s.items[static_cast<size_t>(found)].text;
      changed();
      return found;
    }
    default: break;
  }
  if (!combo) {
    switch (message) {
      case LB_SETTABSTOPS:
        s.tabStops.clear();
        // lParam must point at as many INTs as wParam says.
        for (WPARAM i = 0; i < wParam; ++i) s.tabStops.push_back(reinterpret_cast<const INT*>(lParam)[i]);
        return TRUE;
      case LB_SETHORIZONTALEXTENT: s.horizontalExtent = index; return 0;
      case LB_GETHORIZONTALEXTENT: return s.horizontalExtent;
      case LB_GETTOPINDEX: return s.top;
      case LB_SETTOPINDEX:
        if (!valid(index)) return err;
        s.top = index;
        changed();
        return 0;
      case LB_GETITEMHEIGHT: return s.itemHeight;
      case LB_GETSEL:
        if (!valid(index)) return err;
        return s.items[static_cast<size_t>(index)].selected || s.current == index;
      case LB_SETSEL:
        // -1 stands for every item; other values name one.
        if (lParam == -1) {
          for (auto& it : s.items) it.selected = wParam != 0;
        } else if (valid(static_cast<int>(lParam))) {
          s.items[static_cast<size_t>(lParam)].selected = wParam != 0;
        } else {
          return err;
        }
        changed();
        return 0;
      default: break;
    }
  } else {
    switch (message) {
      case CB_SHOWDROPDOWN:
        // Opens or closes without CBN_DROPDOWN or CBN_CLOSEUP; those are sent where the user does
        // it.
        s.dropped = wParam != 0;
        changed();
        return TRUE;
      case CB_GETDROPPEDSTATE: return s.dropped;
      case CB_LIMITTEXT: return TRUE;
      case CB_GETEDITSEL: return 0;
      case CB_SETEDITSEL: return TRUE;
      default: break;
    }
  }
  handled = false;
  return 0;
}

// A selection the user made: the new item, then the notification.
void userSelect(HWND hwnd, ListState& s, int index, bool combo) {
  if (index < 0 || index >= static_cast<int>(s.items.size())) return;
  // Compared before the index is overwritten. Picking the current item again repaints but sends no
  // change notification.
  const bool change = s.current != index;
  s.current = index;
  // Item and field are up to date before the parent hears of it, since handlers usually ask for
  // them at once.
  if (combo) s.editText = s.items[static_cast<size_t>(index)].text;
  InvalidateRect(hwnd, nullptr, TRUE);
  if (combo) {
    if (change) notifyParent(hwnd, CBN_SELCHANGE);
  } else if (change && (styleOf(hwnd) & LBS_NOTIFY)) {
    notifyParent(hwnd, LBN_SELCHANGE);
  }
}

// y counts from the top of the rows. With top 5, rows 13 high and y = 30 the result is 5 + 2 = 7;
// below the last item it is -1.
int itemAt(HWND hwnd, ListState& s, int y) {
  if (s.itemHeight <= 0) s.itemHeight = 13;
  const int i = s.top + y / s.itemHeight;
  (void)hwnd;
  return i >= 0 && i < static_cast<int>(s.items.size()) ? i : -1;
}

// ---- ScrollBar ----

int clampPos(const ScrollState& s, int pos) {
  // The position is the first unit shown, so the last useful one leaves a full page: range 0 to 99
  // with a page of 10 ends at 90. A page of 0 or 1 allows the whole range up to 99.
  const int maxPos = s.max - std::max(static_cast<int>(s.page) - 1, 0);
  // A page larger than the range would put the end below the minimum, for example -4 for range 0
  // to 5 and page 10; the minimum wins then.
  return std::max(s.min, std::min(pos, std::max(s.min, maxPos)));
}

// A scroll bar control keeps its values in vscroll whatever its direction; the window bars use one
// field each. Null means that there is no such bar, and callers must test for it, also for
// SB_BOTH.
ScrollState* scrollOf(HWND hwnd, int bar) {
  Window* w = find(hwnd);
  if (!w) return nullptr;
  if (bar == SB_CTL) {
    if (w->cls->name != u"ScrollBar") return nullptr;
    return &w->vscroll;
  }
  return bar == SB_VERT ? &w->vscroll : bar == SB_HORZ ? &w->hscroll : nullptr;
}

}  // namespace

// ---- procedures ----

LRESULT CALLBACK buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = state<ButtonState>(hwnd);
  const UINT type = buttonType(hwnd);
  switch (message) {
    case BM_GETCHECK: return s.check;
    case BM_SETCHECK:
      s.check = static_cast<UINT>(wParam) & 3;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_GETSTATE: return s.check | (s.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      s.pushed = wParam != 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_SETSTYLE: {
      Window* w = find(hwnd);
      // Replaces the button styles in the low word and keeps the window styles in the high one.
      // The check stays as it was.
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
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_NCHITTEST:
      // The frame covers the controls inside it, so mouse input has to pass through.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
    // Quick clicking delivers every second press as a double click; both must count as presses.
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // Makes sure the matching release comes here, wherever the pointer is by then.
      SetCapture(hwnd);
      s.pushed = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP: {
      // Remembered before it is cleared. The button must look released before buttonClicked runs,
      // because a BN_CLICKED handler may open a dialog and take long.
      const bool was = s.pushed;
      s.pushed = false;
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      RECT c;
      GetClientRect(hwnd, &c);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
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
      // The press must have happened here too; a space bar held while the focus arrives does not
      // click.
      if (wParam == VK_SPACE && s.pushed) {
        s.pushed = false;
        buttonClicked(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The owner is asked to draw the focus change at once, outside WM_PAINT, hence the device
      // context fetched for it.
      if (type == BS_OWNERDRAW) {
        HDC dc = GetDC(hwnd);
        sendDrawItem(hwnd, dc, ODT_BUTTON, ODA_FOCUS, message == WM_SETFOCUS ? ODS_FOCUS : 0);
        ReleaseDC(hwnd, dc);
      }
      if (styleOf(hwnd) & BS_NOTIFY) notifyParent(hwnd, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT: paintButton(hwnd); return 0;
    case WM_ERASEBKGND: return 0;  // no class brush: the parent shows through
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct StaticState : ControlState {
  // A bitmap or icon that belongs to the sender. Nothing here frees it, and setting another hands
  // the old one back.
  HANDLE image = nullptr;
};

LRESULT CALLBACK staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD style = styleOf(hwnd);
  const DWORD type = style & SS_TYPEMASK;
  switch (message) {
    // Without SS_NOTIFY a label is transparent to the mouse, and clicks go to whatever lies below.
    case WM_NCHITTEST: return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONUP:
      if (style & SS_NOTIFY) notifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style & SS_NOTIFY) notifyParent(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
      auto& s = state<StaticState>(hwnd);
      HANDLE old = s.image;
      // STM_SETICON carries the handle in wParam, while STM_SETIMAGE has the image type there and
      // the handle in lParam.
      s.image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON: return reinterpret_cast<LRESULT>(state<StaticState>(hwnd).image);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 0;
    case WM_PAINT: {
      PaintScope p(hwnd);
      const RECT& c = p.client;
      if (type == SS_OWNERDRAW) {
        sendDrawItem(hwnd, p.dc, ODT_STATIC, ODA_DRAWENTIRE, IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
      } else if (type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME) {
        frameRect(p.dc, c, type == SS_BLACKFRAME ? 0 : type == SS_GRAYFRAME ? 0x808080 : 0xFFFFFF);
      } else if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
        fillRect(p.dc, c, type == SS_BLACKRECT ? 0 : type == SS_GRAYRECT ? 0x808080 : 0xFFFFFF);
      } else if (type == SS_ETCHEDHORZ) {
        fillRect(p.dc, RECT{c.left, c.top, c.right, c.top + 1}, gdi::systemColor(COLOR_BTNSHADOW));
      } else if (type == SS_BITMAP || type == SS_ICON) {
        HANDLE image = state<StaticState>(hwnd).image;
        if (image && type == SS_BITMAP) {
          BITMAP bm{};
          // Gives the bitmap's size. If the handle is no bitmap the call fails and nothing is
          // drawn.
          if (GetObjectW(image, sizeof bm, &bm)) {
            HDC mem = CreateCompatibleDC(p.dc);
            HGDIOBJ old = SelectObject(mem, image);
            BitBlt(p.dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap has to leave the memory context before that is deleted; while selected it
            // could not be selected elsewhere.
            SelectObject(mem, old);
            DeleteDC(mem);
          }
        } else if (image) {
          DrawIcon(p.dc, 0, 0, static_cast<HICON>(image));
        }
      } else {
        // The types left over show text, on the left unless the style says otherwise.
        const UINT align = type == SS_CENTER ? 1 : type == SS_RIGHT ? 2 : 0;
        drawText(p.dc, c, find(hwnd)->text, align, (style & SS_CENTERIMAGE) != 0);
      }
      if (style & SS_SUNKEN) frameRect(p.dc, c, gdi::systemColor(COLOR_BTNSHADOW));
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = state<EditState>(hwnd);
  const DWORD style = styleOf(hwnd);
  switch (message) {
    case WM_NCCREATE: {
      if (style & ES_PASSWORD) s.password = u'*';
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // The name may be a resource number in place of a pointer and must not be read as text then.
      // The first text is set directly, so creation sends no EN_CHANGE.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s.text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      s.text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      // The old selection could lie beyond the end of the new text.
      s.selStart = s.selEnd = 0;
      s.modified = false;
      editChanged(hwnd);
      return TRUE;
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      const int size = static_cast<int>(wParam);
      if (!out || size <= 0) return 0;
      // size includes the terminating zero: a buffer of 5 receives 4 characters and the zero, and
      // 4 is returned.
      const int count = std::min<int>(static_cast<int>(s.text.size()), size - 1);
      std::copy(s.text.begin(), s.text.begin() + count, out);
      out[count] = 0;
      return count;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s.text.size());
    case EM_GETSEL: {
      const DWORD a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
      // The result has 16 bits for each end, so 70000 is reported as 65535; the pointers above
      // receive the full values.
      return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      const int len = static_cast<int>(s.text.size());
      int a = static_cast<int>(static_cast<INT_PTR>(wParam)), b = static_cast<int>(lParam);
      // A start of -1 removes the selection and leaves the caret at its end.
      if (a == -1) {
        s.selStart = s.selEnd;
        return 0;
      }
      // An end of -1 means the end of the text, so 0 and -1 select everything. A start after the
      // end is kept in that order.
      if (b < 0 || b > len) b = len;
      if (a < 0 || a > len) a = len;
      s.selStart = static_cast<DWORD>(a);
      s.selEnd = static_cast<DWORD>(b);
      return 0;
    }
    case EM_REPLACESEL:
      // Works on a read-only edit too: that style is tested for keyboard input, not here.
      editReplace(hwnd, lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string(), true);
      return 0;
    case EM_LIMITTEXT:
      // 0 asks for the largest limit. Text that is already longer is not cut.
      s.limit = wParam ? static_cast<DWORD>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT: return s.limit;
    case EM_SETPASSWORDCHAR:
      s.password = static_cast<WCHAR>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return s.password;
    case EM_SETREADONLY: {
      Window* w = find(hwnd);
      if (wParam) w->style |= ES_READONLY;
      else w->style &= ~ES_READONLY;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY: return s.modified;
    case EM_SETMODIFY: s.modified = wParam != 0; return 0;
    // Counts line feeds, so "a\r\nb" has 2 lines and an empty text has 1.
    case EM_GETLINECOUNT: return 1 + std::count(s.text.begin(), s.text.end(), u'\n');
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // A multi-line edit takes Return and Escape away from the dialog, which is why both are
      // handled under WM_KEYDOWN.
      if (style & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_SETFOCUS: notifyParent(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notifyParent(hwnd, EN_KILLFOCUS); return 0;
    case WM_CHAR: {
      const char16_t ch = static_cast<char16_t>(wParam);
      if (style & ES_READONLY) {
        MessageBeep(0);
        return 0;
      }
      if (ch == u'\b') {
        if (s.selStart == s.selEnd) {
          if (s.selStart == 0) return 0;
          // With no selection the character before the caret becomes the selection and is replaced
          // by nothing: "abc" with the caret at 3 turns into "ab" with the caret at 2.
          s.selStart -= 1;
        }
        editReplace(hwnd, u"", true);
        return 0;
      }
      if (ch == u'\r') {
        // Return adds a line only when the style wants it; otherwise WM_KEYDOWN has passed it on
        // to the dialog.
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) editReplace(hwnd, u"\r\n", true);
        return 0;
      }
      // Other control characters, such as those of Ctrl with a letter, are not text.
      if (ch < 32) return 0;
      // Limits typing only; text set or replaced by code may hold other characters.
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
            // The counterpart of backspace: takes in the character after the caret, and at the end
            // of the text nothing happens.
            s.selEnd += 1;
          }
          editReplace(hwnd, u"", true);
          return 0;
        // The positions are unsigned, so 0 must be kept from wrapping round.
        case VK_LEFT: s.selStart = s.selEnd = s.selEnd ? s.selEnd - 1 : 0; return 0;
        case VK_RIGHT:
          s.selStart = s.selEnd = std::min<DWORD>(s.selEnd + 1, static_cast<DWORD>(s.text.size()));
          return 0;
        case VK_HOME: s.selStart = s.selEnd = 0; return 0;
        case VK_END: s.selStart = s.selEnd = static_cast<DWORD>(s.text.size()); return 0;
        case VK_RETURN:
          // Stands in for the dialog, which does not see this key: presses its default button, or
          // IDOK when it names none.
          if ((style & ES_MULTILINE) && !(style & ES_WANTRETURN)) {
            if (HWND dialog = dialogOf(hwnd)) {
              const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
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
        default: return 0;
      }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paintEdit(hwnd); return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK listBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = state<ListState>(hwnd);
  bool handled = false;
  const LRESULT r = listMessage(hwnd, s, message, wParam, lParam, false, handled);
  if (handled) return r;
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const int i = itemAt(hwnd, s, GET_Y_LPARAM(lParam));
      if (i >= 0) userSelect(hwnd, s, i, false);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const int i = itemAt(hwnd, s, GET_Y_LPARAM(lParam));
      if (i >= 0) {
        // Selected first, so the handler of LBN_DBLCLK finds the clicked item as the current one.
        userSelect(hwnd, s, i, false);
        if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_DBLCLK);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const int n = static_cast<int>(s.items.size());
      if (!n) return 0;
      // May be -1. Down then gives 0, and Up gives max(0, -2) = 0, so either key starts at the
      // first item.
      int i = s.current;
      switch (wParam) {
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(n - 1, i + 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        default: return 0;
      }
      userSelect(hwnd, s, i, false);
      return 0;
    }
    case WM_SETFOCUS:
      if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PaintScope p(hwnd);
      paintList(hwnd, s, p.client, p.dc);
      return 0;
    }
    default: break;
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
        // The search from -1 begins at the first item and needs the whole text, in any ASCII case.
        // If nothing matches, the text is refused and the selection stays.
        const int found = s.items.empty() ? -1 : listFind(s, -1, text, true);
        if (found < 0) return CB_ERR;
        s.current = found;
      }
      s.editText = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      const int size = static_cast<int>(wParam);
      if (!out || size <= 0) return 0;
      const int count = std::min<int>(static_cast<int>(s.editText.size()), size - 1);
      std::copy(s.editText.begin(), s.editText.begin() + count, out);
      out[count] = 0;
      return count;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s.editText.size());
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (kind != CBS_DROPDOWNLIST ? DLGC_HASSETSEL : 0);
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      if (!s.dropped) {
        // The parent hears of it before the list shows and can still fill it.
        notifyParent(hwnd, CBN_DROPDOWN);
        s.dropped = true;
      } else {
        s.dropped = false;
        notifyParent(hwnd, CBN_CLOSEUP);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN: {
      const int n = static_cast<int>(s.items.size());
      if (!n) return 0;
      int i = s.current;
      switch (wParam) {
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(n - 1, i + 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        default: return 0;
      }
      userSelect(hwnd, s, i, true);
      return 0;
    }
    case WM_CHAR:
      if (kind != CBS_DROPDOWNLIST) {
        const char16_t ch = static_cast<char16_t>(wParam);
        if (ch == u'\b') {
          // The field has no caret; characters are added and removed at its end. The selected item
          // does not change with them.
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
    case WM_SETFOCUS: notifyParent(hwnd, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
      // A list left open would stay on screen without the focus. CBN_CLOSEUP comes before
      // CBN_KILLFOCUS.
      if (s.dropped) {
        s.dropped = false;
        notifyParent(hwnd, CBN_CLOSEUP);
      }
      notifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PaintScope p(hwnd);
      RECT field = p.client;
      // The field takes the top 21 pixels, or fewer in a lower window; the rest is for the list.
      field.bottom = std::min<LONG>(field.bottom, field.top + 21);
      fillRect(p.dc, field, gdi::systemColor(COLOR_WINDOW));
      frameRect(p.dc, field, gdi::systemColor(COLOR_BTNSHADOW));
      RECT arrow{field.right - 17, field.top + 1, field.right - 1, field.bottom - 1};
      fillRect(p.dc, arrow, gdi::systemColor(COLOR_BTNFACE));
      RECT text{field.left + 3, field.top, arrow.left, field.bottom};
      SetTextColor(p.dc, gdi::systemColor(COLOR_WINDOWTEXT));
      drawText(p.dc, text, s.editText, 0, true);
      if (s.dropped) {
        // The open list is drawn inside the control's own window, so it can be no higher than what
        // the window leaves below the field.
        RECT list{p.client.left, field.bottom, p.client.right, p.client.bottom};
        paintList(hwnd, s, list, p.dc);
      }
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = find(hwnd);
  // Used for both directions, in line with scrollOf for SB_CTL.
  ScrollState& s = w->vscroll;
  const bool vertical = (w->style & SBS_VERT) != 0;
  switch (message) {
    case SBM_SETPOS: {
      const int old = s.pos;
      // The page counts as well, so the last page stays full; the position before the move is
      // returned.
      s.pos = clampPos(s, static_cast<int>(wParam));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS: return s.pos;
    case SBM_SETRANGE:
      s.min = static_cast<int>(wParam);
      s.max = static_cast<int>(lParam);
      // The old position may lie outside the new range.
      s.pos = clampPos(s, s.pos);
      return s.pos;
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<LPINT>(wParam) = s.min;
      if (lParam) *reinterpret_cast<LPINT>(lParam) = s.max;
      return 0;
    case SBM_SETSCROLLINFO: return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO: return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      // Arrows are 17 px at either end; the rest pages. The thumb is not moved
      // here: the owner answers with SetScrollInfo.
      RECT c;
      GetClientRect(hwnd, &c);
      const int at = vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
      const int length = vertical ? c.bottom : c.right;
      const int range = std::max(1, s.max - s.min + 1);
      // Estimates the middle of a 34 pixel thumb on the track between the arrows. Length 134,
      // range 0 to 99 and position 50 give 34 + 50 * 100 / 100 = 84, so a click at 60 pages up and
      // one at 100 pages down. The product is formed in 64 bits, since a large range would
      // overflow an int.
      const int thumb = length > 34 ? 34 / 2 + 17 + static_cast<int>((static_cast<long long>(s.pos - s.min) * (length - 34)) / range) : 0;
      WORD code;
      // The upper or left arrow is tested first, so it wins where a short bar makes the two
      // overlap.
      if (at < 17) code = SB_LINEUP;
      else if (at >= length - 17) code = SB_LINEDOWN;
      else code = at < thumb ? SB_PAGEUP : SB_PAGEDOWN;
      HWND parent = GetParent(hwnd);
      if (parent) {
        SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(hwnd));
        // Ends the action for owners that wait for the scrolling to stop before they do costly
        // work.
        SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PaintScope p(hwnd);
      fillRect(p.dc, p.client, gdi::systemColor(COLOR_SCROLLBAR));
      frameRect(p.dc, p.client, gdi::systemColor(COLOR_BTNSHADOW));
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A user scroll action on a scroll bar (control or window bar): the owner is
// told; for SB_THUMBTRACK the track position is kept for GetScrollInfo.
void userScroll(HWND hwnd, int bar, int code, int trackPos) {
  ScrollState* s = scrollOf(hwnd, bar);
  if (!s) return;
  // A control reports to its parent and names itself in lParam; a window's own bar reports to that
  // window with lParam 0.
  HWND target = bar == SB_CTL ? GetParent(hwnd) : hwnd;
  const bool vertical = bar == SB_CTL ? (styleOf(hwnd) & SBS_VERT) != 0 : bar == SB_VERT;
  // Only the track position changes. The real one moves when the owner sets it.
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) s->trackPos = clampPos(*s, trackPos);
  // The message has 16 bits for the position: 70000 arrives as 4464. Owners of long ranges ask
  // GetScrollInfo for the track position.
  const WORD pos = static_cast<WORD>(code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? s->trackPos : 0);
  if (target)
    SendMessageW(target, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                 bar == SB_CTL ? reinterpret_cast<LPARAM>(hwnd) : 0);
}

// The user picks an item of a list box or combo box.
bool userSelectItem(HWND hwnd, int index) {
  Window* w = find(hwnd);
  if (!w) return false;
  const bool combo = detail::lowerAscii(w->cls->name) == u"combobox";
  const bool list = detail::lowerAscii(w->cls->name) == u"listbox";
  if (!combo && !list) return false;
  auto& s = state<ListState>(hwnd);
  // Tested before anything is sent, so a bad index has no effect at all.
  if (index < 0 || index >= static_cast<int>(s.items.size())) return false;
  if (combo) {
    // Follows the order of a real choice: CBN_DROPDOWN, CBN_SELCHANGE if the item is a new one,
    // CBN_SELENDOK, CBN_CLOSEUP.
    if (!s.dropped) {
      notifyParent(hwnd, CBN_DROPDOWN);
      s.dropped = true;
    }
    // The parent may have refilled the list during CBN_DROPDOWN; userSelect tests the index again
    // for that reason.
    userSelect(hwnd, s, index, true);
    s.dropped = false;
    notifyParent(hwnd, CBN_SELENDOK);
    notifyParent(hwnd, CBN_CLOSEUP);
  } else {
    userSelect(hwnd, s, index, false);
  }
  return true;
}

// Copies the item texts, so the result stays valid when the list changes. Windows of other classes
// give an empty result, and the class test must come before state is asked for, which would take
// their data for a list.
std::vector<std::u16string> listItems(HWND hwnd) {
  std::vector<std::u16string> out;
  Window* w = find(hwnd);
  if (!w) return out;
  const std::u16string name = detail::lowerAscii(w->cls->name);
  if (name != u"combobox" && name != u"listbox") return out;
  for (auto& it : state<ListState>(hwnd).items) out.push_back(it.text);
  return out;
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
  // Clamped once, after all the new values are in, because range and page both decide how far the
  // position may go. A page of 10 set on a bar at 99 of 0 to 99 moves it to 90.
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
  // False when the mask asked for none of the values, in which case info is unchanged.
  return (info->fMask & SIF_ALL) != 0;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollState* s = scrollOf(hwnd, bar);
  if (!s) return 0;
  const int old = s->pos;
  s->pos = clampPos(*s, pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  // The position before the call, not the clamped new one.
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  ScrollState* s = scrollOf(hwnd, bar);
  // 0 is also the answer when there is no such bar.
  return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  ScrollState* s = scrollOf(hwnd, bar);
  if (!s) return FALSE;
  s->min = minPos;
  s->max = maxPos;
  // The page size stays, so the end of the new range is still held back by it.
  s->pos = clampPos(*s, s->pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = find(hwnd);
  if (!w) return FALSE;
  DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : 0;
  // A scroll bar control is a window of its own and is shown or hidden as one; the comma drops
  // ShowWindow's result, which tells the earlier visibility and not success.
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  // The window's bars are only style bits; their range and position are kept while they are
  // hidden.
  if (show) w->style |= bits;
  else w->style &= ~bits;
  return TRUE;
}

}  // extern "C"
