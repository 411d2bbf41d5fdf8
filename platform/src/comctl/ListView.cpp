// The list view (SysListView32): items with sub-item texts, images, states
// and check boxes (state images 1 and 2), in report, list or icon view. State
// changes, whether by message or by the user, send LVN_ITEMCHANGING (a
// nonzero answer refuses) and LVN_ITEMCHANGED per item; with LVS_SINGLESEL
// the old selection is cleared first. A click selects (or toggles a check
// box) and then sends NM_CLICK; a double click sends NM_DBLCLK. Painting
// asks the parent through NM_CUSTOMDRAW (whole control, then each item when
// the answer asks for it); hovering over an item with LVS_EX_INFOTIP asks for
// its tip with LVN_GETINFOTIPW. In report view the mouse drags a header's
// divider to size its column, and a double click on it fits the column to
// its texts (as does LVSCW_AUTOSIZE; LVSCW_AUTOSIZE_USEHEADER also fits the
// header, and the last column then fills the rest of the list).
#include <algorithm>
#include <string>
#include <vector>

#include "../user/UserInternal.h"
#include "ComctlInternal.h"
#include "tesnav/Windows.h"

namespace tesnav::comctl {

namespace {

// Runs a list control from one window procedure, which maps messages onto helpers that share a
// per-window state of items, columns and view settings. State messages, clicks and keys all change
// selection, focus and check marks through changeState, which asks the parent before storing and
// reports afterwards. Painting, hit testing and rectangle queries take their positions from
// itemBounds, so what is drawn and what is clicked agree. Notifications run the parent's code
// before they return, and that code may alter the list or destroy the window, so several helpers
// look the state up again after sending one.
struct Item {
  std::vector<std::u16string> texts;  // [0] the item, then its sub-items
  // A negative index means no image: paint draws none and fittedWidth reserves no room for it.
  int image = -1;
  LPARAM param = 0;
  // LVIS_ bits, with the state image index in bits 12 to 15: 0x1000 is an unchecked box, 0x2000 a
  // checked one.
  UINT state = 0;
};

struct Column {
  std::u16string text;
  int width = 60;
  int fmt = LVCFMT_LEFT;
};

struct ListState : user::ControlState {
  std::vector<Item> items;
  std::vector<Column> columns;
  // Indexed by the LVSIL_ value that LVM_SETIMAGELIST passes in wParam, which is limited to 0 to 2
  // there. Icon view draws from the normal list, report and list view from the small one.
  HIMAGELIST images[3] = {};
  DWORD exStyle = 0;
  int spacingCx = LISTVIEW_DEFAULT_SPACING;
  int spacingCy = LISTVIEW_DEFAULT_SPACING;
  // Counts rows, not pixels, and only report and list view use it; LVM_ENSUREVISIBLE moves it.
  int top = 0;  // first visible row
  // WM_CREATE clears this for LVS_SHAREIMAGELISTS, where the image lists belong to the application
  // and must outlive the control.
  bool destroyLists = true;
  std::u16string tip;  // the last info tip shown
  int resizing = -1;   // the column whose header divider the mouse drags
  int resizeFrom = 0;  // where the drag began, and the column's width then
  int resizeWidth = 0;
  // One image list may sit in two slots: the first ImageList_Destroy takes it out of the registry,
  // and the second then finds no such handle and does nothing.
  ~ListState() override {
    if (!destroyLists) return;
    for (HIMAGELIST l : images)
      if (l) ImageList_Destroy(l);
  }
};

ListState& state(HWND hwnd) { return user::state<ListState>(hwnd); }

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
DWORD viewOf(HWND hwnd) { return styleOf(hwnd) & LVS_TYPEMASK; }

// Zero outside report view or with LVS_NOCOLUMNHEADER, so callers can add it or compare with it
// without testing the view themselves.
int headerHeight(HWND hwnd) {
  return viewOf(hwnd) == LVS_REPORT && !(styleOf(hwnd) & LVS_NOCOLUMNHEADER) ? LISTVIEW_HEADER_HEIGHT : 0;
}

// The floor of 60 keeps rows clickable and visible in a report that has no columns yet.
int totalWidth(const ListState& s) {
  int w = 0;
  for (const Column& c : s.columns) w += c.width;
  return std::max(w, 60);
}

// An item's bounds in client coordinates (icon view: a grid of the spacing,
// rows first, or columns first with LVS_ALIGNLEFT).
RECT itemBounds(HWND hwnd, int index) {
  ListState& s = state(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  const DWORD view = viewOf(hwnd);
  if (view == LVS_REPORT || view == LVS_LIST) {
    // Rows above the first visible one get a smaller y than the header's bottom edge, down to
    // negative values; paint skips them by that.
    const int y = headerHeight(hwnd) + (index - s.top) * LISTVIEW_ROW_HEIGHT;
    const int width = view == LVS_REPORT ? totalWidth(s) : client.right;
    return RECT{0, y, width, y + LISTVIEW_ROW_HEIGHT};
  }
  int col, row;
  if (styleOf(hwnd) & LVS_ALIGNLEFT) {
    const int perColumn = std::max<int>(1, client.bottom / s.spacingCy);
    col = index / perColumn, row = index % perColumn;
  } else {
    // At least one cell per row, so a client narrower than the spacing doesn't divide by zero.
    // With a client 300 wide and a spacing of 75 there are 4 per row, and index 5 falls in column
    // 1 of row 1, at (75, 75) to (150, 150).
    const int perRow = std::max<int>(1, client.right / s.spacingCx);
    col = index % perRow, row = index / perRow;
  }
  return RECT{col * s.spacingCx, row * s.spacingCy, (col + 1) * s.spacingCx, (row + 1) * s.spacingCy};
}

// An icon view item's two parts: its icon, centred at the top of its cell,
// and below it the label, up to two lines of the list's font.
struct IconParts {
  RECT icon;
  RECT label;
};

// Measures the label with the font selected into the device context, so the caller must select the
// control's font first. An icon 32 wide in a cell 75 wide starts 21 pixels in; an icon wider than
// its cell starts at the cell's left edge. Both parts are cut off at the cell's bottom.
IconParts iconParts(HWND hwnd, HDC dc, int index) {
  ListState& s = state(hwnd);
  const RECT r = itemBounds(hwnd, index);
  int cx = 32, cy = 32;
  if (s.images[LVSIL_NORMAL]) ImageList_GetIconSize(s.images[LVSIL_NORMAL], &cx, &cy);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The fallback keeps the label from collapsing to no height when the metrics call fails and
  // leaves the structure zeroed.
  const int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 13;
  IconParts parts;
  const int left = r.left + std::max(0, ((r.right - r.left) - cx) / 2);
  parts.icon = RECT{left, r.top + 2, left + cx, std::min<int>(r.bottom, r.top + 2 + cy)};
  const int top = std::min<int>(r.bottom, parts.icon.bottom + 2);
  parts.label = RECT{r.left + 2, top, r.right - 2, std::min<int>(r.bottom, top + 2 * lineHeight)};
  return parts;
}

// The label's text as it fits its two lines: wrapped, else cut with "...".
UINT iconLabelFormat(HDC dc, const RECT& label, const std::u16string& text) {
  const UINT wrapped = user::kTextWrap | user::kTextEllipsis;
  return user::textHeight(dc, label.right - label.left, text, wrapped) <= label.bottom - label.top
             ? wrapped
             : user::kTextEllipsis;
}

// Walks the items in order and returns the first whose bounds hold the point, or -1. The optional
// flags tell a click on the check box, the first 16 pixels of a report row, from one elsewhere on
// the item.
int hitTest(HWND hwnd, POINT p, UINT* flags) {
  ListState& s = state(hwnd);
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    RECT r = itemBounds(hwnd, i);
    if (!PtInRect(&r, p)) continue;
    if (flags) {
      const bool onCheck = (s.exStyle & LVS_EX_CHECKBOXES) && viewOf(hwnd) == LVS_REPORT && p.x < r.left + 16;
      *flags = onCheck ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
    }
    return i;
  }
  if (flags) *flags = LVHT_NOWHERE;
  return -1;
}

// Returns the parent's answer, which gives LVN_ITEMCHANGING its veto. An index outside the list,
// such as the -1 sent with LVN_DELETEALLITEMS, leaves lParam zero.
LRESULT sendList(HWND hwnd, UINT code, int item, UINT newState, UINT oldState, UINT changed) {
  ListState& s = state(hwnd);
  NMLISTVIEW n{};
  n.iItem = item;
  n.uNewState = newState;
  n.uOldState = oldState;
  n.uChanged = changed;
  n.ptAction = POINT{-1, -1};
  if (item >= 0 && item < static_cast<int>(s.items.size())) n.lParam = s.items[item].param;
  return notify(hwnd, code, &n.hdr);
}

// One item's state change with its notifications; false when refused.
bool changeState(HWND hwnd, int index, UINT value, UINT mask) {
  ListState& s = state(hwnd);
  if (index < 0 || index >= static_cast<int>(s.items.size())) return false;
  const UINT old = s.items[index].state;
  // Only bits in the mask can change. With old state 0x1003, value 0x2000 and mask 0xF000 the
  // result is 0x2003: the box becomes checked, while focus and selection stay.
  const UINT next = (old & ~mask) | (value & mask);
  // A change that alters nothing counts as success and sends no notification, so repeated requests
  // don't disturb the parent.
  if (next == old) return true;
  if (sendList(hwnd, LVN_ITEMCHANGING, index, next, old, LVIF_STATE)) return false;
  // The parent may have destroyed the window or deleted items while answering, so the window, the
  // state and the index are all checked afresh before the write.
  if (!IsWindow(hwnd)) return false;
  ListState& after = state(hwnd);
  if (index >= static_cast<int>(after.items.size())) return false;
  after.items[index].state = next;
  InvalidateRect(hwnd, nullptr, TRUE);
  sendList(hwnd, LVN_ITEMCHANGED, index, next, old, LVIF_STATE);
  return true;
}

bool setState(HWND hwnd, int index, UINT value, UINT mask) {
  ListState& s = state(hwnd);
  const int count = static_cast<int>(s.items.size());
  if (index == -1) {
    bool all = true;
    // The call stands before the && so that every item is still tried after one has refused; the
    // other way round, the first refusal would stop the rest.
    for (int i = 0; i < count; ++i) all = changeState(hwnd, i, value, mask) && all;
    return all;
  }
  if (index < 0 || index >= count) return false;
  const bool selecting = (mask & LVIS_SELECTED) && (value & LVIS_SELECTED);
  // Other items lose their selection before the new one gains it, so the parent sees the old
  // item's notifications first. Each of these changes can be refused on its own.
  if (selecting && (styleOf(hwnd) & LVS_SINGLESEL)) {
    for (int i = 0; i < count; ++i)
      if (i != index && (state(hwnd).items[i].state & LVIS_SELECTED)) changeState(hwnd, i, 0, LVIS_SELECTED);
  }
  // Focus belongs to one item at a time whatever the selection style, since nextItem takes the
  // first focused item it meets as the keyboard position.
  if ((mask & LVIS_FOCUSED) && (value & LVIS_FOCUSED)) {
    for (int i = 0; i < count; ++i)
      if (i != index && (state(hwnd).items[i].state & LVIS_FOCUSED)) changeState(hwnd, i, 0, LVIS_FOCUSED);
  }
  return changeState(hwnd, index, value, mask);
}

// Cuts the text to the buffer and always ends it with a null: "Hello" into a size of 4 gives
// "Hel". A null buffer or a size of zero or less is left untouched.
void copyText(const std::u16string& text, LPWSTR out, int size) {
  if (!out || size <= 0) return;
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
}

// Grows the item's texts up to the asked sub-item, so merely reading an unset one adds empty
// entries. The reference holds only until the texts grow again or the item moves.
std::u16string& textOf(Item& item, int sub) {
  if (sub < 0) sub = 0;
  if (static_cast<size_t>(sub) >= item.texts.size()) item.texts.resize(sub + 1);
  return item.texts[sub];
}

int insertItem(HWND hwnd, const LVITEMW* in) {
  if (!in || in->iSubItem != 0) return -1;
  ListState& s = state(hwnd);
  Item item;
  item.texts.resize(1);
  if (in->mask & LVIF_TEXT) item.texts[0] = in->pszText ? in->pszText : u"";
  if (in->mask & LVIF_IMAGE) item.image = in->iImage;
  if (in->mask & LVIF_PARAM) item.param = in->lParam;
  // The initial state is stored directly, without LVN_ITEMCHANGING or LVN_ITEMCHANGED; the parent
  // hears only of the insertion.
  if (in->mask & LVIF_STATE) item.state = in->state & in->stateMask;
  // With check boxes on, an item that brings no state image starts unchecked, as image 1.
  if ((s.exStyle & LVS_EX_CHECKBOXES) && !(item.state & LVIS_STATEIMAGEMASK)) item.state |= INDEXTOSTATEIMAGEMASK(1);
  const int count = static_cast<int>(s.items.size());
  int at = std::clamp(in->iItem, 0, count);
  const DWORD style = styleOf(hwnd);
  // A sort style overrides the requested index. The scan stops at the first item that belongs
  // after the new one, so equal texts keep their order of insertion: "b" into "a", "b", "c" lands
  // at index 2. Texts are compared by code unit, with case significant.
  if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    at = 0;
    while (at < count) {
      const int c = s.items[at].texts[0].compare(item.texts[0]);
      if ((style & LVS_SORTASCENDING) ? c > 0 : c < 0) break;
      ++at;
    }
  }
  s.items.insert(s.items.begin() + at, item);
  InvalidateRect(hwnd, nullptr, TRUE);
  sendList(hwnd, LVN_INSERTITEM, at, 0, 0, 0);
  return at;
}

bool deleteItem(HWND hwnd, int index) {
  ListState& s = state(hwnd);
  if (index < 0 || index >= static_cast<int>(s.items.size())) return false;
  // Sent while the item still exists, so the parent receives its lParam and can release what it
  // refers to.
  sendList(hwnd, LVN_DELETEITEM, index, 0, 0, 0);
  ListState& after = state(hwnd);
  // The parent may have shortened the list during the notification, so the bound is tested again
  // before erasing.
  if (index >= static_cast<int>(after.items.size())) return false;
  after.items.erase(after.items.begin() + index);
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

// The parent may change the tip text, which starts as the item's text.
void showInfoTip(HWND hwnd, int index) {
  ListState& s = state(hwnd);
  s.tip.clear();
  if (!(s.exStyle & LVS_EX_INFOTIP) || index < 0 || index >= static_cast<int>(s.items.size())) return;
  // One character is held back for the terminator, and the resize then pads the buffer with nulls
  // to the full size promised in cchTextMax.
  std::u16string buffer = s.items[index].texts[0].substr(0, LISTVIEW_INFOTIP_CHARS - 1);
  buffer.resize(LISTVIEW_INFOTIP_CHARS, u'\0');
  NMLVGETINFOTIPW tip{};
  tip.dwFlags = 0;
  tip.pszText = buffer.data();
  tip.cchTextMax = LISTVIEW_INFOTIP_CHARS;
  tip.iItem = index;
  tip.lParam = s.items[index].param;
  notify(hwnd, LVN_GETINFOTIPW, &tip.hdr);
  if (!IsWindow(hwnd)) return;
  // Ends the text even if the parent filled the whole buffer; the assignment below reads up to the
  // first null.
  buffer.back() = u'\0';
  state(hwnd).tip = buffer.c_str();
}

// The width that shows each text of a column whole (LVSCW_AUTOSIZE); with
// LVSCW_AUTOSIZE_USEHEADER its header's too, and the last column then also
// fills the rest of the list's width.
int fittedWidth(HWND hwnd, size_t column, bool useHeader) {
  ListState& s = state(hwnd);
  HDC dc = GetDC(hwnd);
  // Widths depend on the selected font, so the control's own is used, as paint does, and the old
  // one is put back before the device context is released.
  HGDIOBJ old = SelectObject(dc, user::fontOf(hwnd));
  auto widthOf = [dc](const std::u16string& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  constexpr int kPadding = 12;  // the cell's margins and a little air
  int iconWidth = 0, iconHeight = 0;
  if (s.images[LVSIL_SMALL]) ImageList_GetIconSize(s.images[LVSIL_SMALL], &iconWidth, &iconHeight);
  int widest = 0;
  for (const Item& item : s.items) {
    // A text 40 wide takes 52 with padding; in the first column a check box raises that to 68, and
    // a 16 pixel icon to 86. Items lacking a text for this column count as padding alone.
    int width = kPadding + (column < item.texts.size() ? widthOf(item.texts[column]) : 0);
    if (column == 0 && (s.exStyle & LVS_EX_CHECKBOXES)) width += 16;
    if (column == 0 && item.image >= 0 && iconWidth > 0) width += iconWidth + 2;
    widest = std::max(widest, width);
  }
  if (useHeader) {
    widest = std::max(widest, kPadding + widthOf(s.columns[column].text));
    // With a client 300 wide and 200 taken by the columns before it, the last column gets at least
    // 100.
    if (column + 1 == s.columns.size()) {
      RECT client;
      GetClientRect(hwnd, &client);
      int left = 0;
      for (size_t c = 0; c < column; ++c) left += s.columns[c].width;
      widest = std::max(widest, static_cast<int>(client.right) - left);
    }
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return widest;
}

// The column whose right edge in the header row lies within a few pixels
// of the point; -1 off the dividers.
int dividerAt(HWND hwnd, POINT p) {
  if (p.y < 0 || p.y >= headerHeight(hwnd)) return -1;
  const ListState& s = state(hwnd);
  int right = 0;
  for (size_t c = 0; c < s.columns.size(); ++c) {
    right += s.columns[c].width;
    // The leftmost match wins where dividers lie close together. Columns of 60 and 100 have their
    // edges at 60 and 160, so x from 56 to 64 picks column 0 and x from 156 to 164 picks column 1.
    if (p.x >= right - 4 && p.x <= right + 4) return static_cast<int>(c);
  }
  return -1;
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  HGDIOBJ old = SelectObject(dc, user::fontOf(hwnd));
  RECT client;
  GetClientRect(hwnd, &client);
  // The whole client area is filled here, which is why WM_ERASEBKGND reports the background as
  // done.
  user::fillRect(dc, client, gdi::systemColor(COLOR_WINDOW));
  ListState& s = state(hwnd);
  SetBkMode(dc, TRANSPARENT);
  const bool report = viewOf(hwnd) == LVS_REPORT;
  if (headerHeight(hwnd)) {
    int x = 0;
    for (const Column& c : s.columns) {
      RECT r{x, 0, x + c.width, LISTVIEW_HEADER_HEIGHT};
      user::fillRect(dc, r, gdi::systemColor(COLOR_BTNFACE));
      user::frameRect(dc, r, gdi::systemColor(COLOR_BTNSHADOW));
      SetTextColor(dc, gdi::systemColor(COLOR_BTNTEXT));
      RECT t{r.left + 4, r.top, r.right - 2, r.bottom};
      user::drawText(dc, t, c.text, 0, true);
      x += c.width;
    }
  }
  const bool focused = GetFocus() == hwnd;
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.dwDrawStage = CDDS_PREPAINT;
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = client;
  // The answer to the control's own prepaint stage decides whether the parent is asked again for
  // each item; without CDRF_NOTIFYITEMDRAW the default colours are used throughout.
  const bool perItem = (notify(hwnd, NM_CUSTOMDRAW, &draw.nmcd.hdr) & CDRF_NOTIFYITEMDRAW) != 0;
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    const Item& item = s.items[i];
    RECT r = itemBounds(hwnd, i);
    // Rows scrolled under the header or lying below the client are skipped before the parent is
    // asked about them.
    if (r.bottom <= headerHeight(hwnd) || r.top >= client.bottom) continue;
    // A selected item looks selected only while the control has the focus, unless
    // LVS_SHOWSELALWAYS is set. The same value goes to the parent as CDIS_SELECTED.
    const bool selected = (item.state & LVIS_SELECTED) && (focused || (styleOf(hwnd) & LVS_SHOWSELALWAYS));
    COLORREF textColor = gdi::systemColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    COLORREF textBack = gdi::systemColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    bool customColours = false;
    if (perItem) {
      draw = NMLVCUSTOMDRAW{};
      draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      draw.nmcd.hdc = dc;
      draw.nmcd.rc = r;
      draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
      draw.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | ((item.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
      draw.nmcd.lItemlParam = item.param;
      // The default colours go out in the structure and are read back after the call, so a parent
      // that leaves them alone changes nothing.
      draw.clrText = textColor;
      draw.clrTextBk = textBack;
      const LRESULT answer = notify(hwnd, NM_CUSTOMDRAW, &draw.nmcd.hdr);
      if (!IsWindow(hwnd)) break;
      if (answer & CDRF_SKIPDEFAULT) continue;
      // A background is painted behind an unselected item only when the parent changed a colour;
      // otherwise the window colour already filled in serves.
      customColours = draw.clrText != textColor || draw.clrTextBk != textBack;
      textColor = draw.clrText;
      textBack = draw.clrTextBk;
    }
    int x = r.left + 2;
    if ((s.exStyle & LVS_EX_CHECKBOXES) && report) {
      RECT box{x, r.top + 2, x + 13, r.top + 15};
      user::fillRect(dc, box, gdi::systemColor(COLOR_WINDOW));
      user::frameRect(dc, box, gdi::systemColor(COLOR_WINDOWTEXT));
      // Bits 12 to 15 hold the state image index, and image 2 is the checked one: state 0x2000
      // shifts down to 2 and gets the mark.
      if (((item.state & LVIS_STATEIMAGEMASK) >> 12) == 2) {
        RECT mark{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
        user::fillRect(dc, mark, gdi::systemColor(COLOR_WINDOWTEXT));
      }
      x += 16;
    }
    if (viewOf(hwnd) == LVS_ICON) {
      const IconParts parts = iconParts(hwnd, dc, i);
      if (s.images[LVSIL_NORMAL] && item.image >= 0)
        ImageList_Draw(s.images[LVSIL_NORMAL], item.image, dc, parts.icon.left, parts.icon.top, ILD_TRANSPARENT);
      const UINT format = iconLabelFormat(dc, parts.label, item.texts[0]);
      if (selected || customColours) {
        // The highlight hugs the text as it will be wrapped or cut, so it is measured with the
        // same format that draws it.
        RECT hi = user::textBounds(dc, parts.label, item.texts[0], 1, false, format);
        InflateRect(&hi, 2, 1);
        user::fillRect(dc, hi, textBack);
      }
      SetTextColor(dc, textColor);
      user::drawText(dc, parts.label, item.texts[0], 1, false, format);
      continue;
    }
    HIMAGELIST list = s.images[LVSIL_SMALL];
    if (list && item.image >= 0) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(list, &cx, &cy);
      ImageList_Draw(list, item.image, dc, x, r.top + (report ? 0 : 2), ILD_TRANSPARENT);
      // The text starts after the icon, so items without an image begin further left.
      x += cx + 2;
    }
    const int firstWidth = report && !s.columns.empty() ? s.columns[0].width : r.right - r.left;
    RECT label{x, r.top, r.left + firstWidth, r.bottom};
    if (selected || customColours) {
      // Full row selection stretches the background over all columns, but still starts after the
      // check box and icon. Otherwise it ends with the first column.
      RECT hi = (s.exStyle & LVS_EX_FULLROWSELECT) && report ? RECT{x, r.top, r.right, r.bottom} : label;
      user::fillRect(dc, hi, textBack);
    }
    SetTextColor(dc, textColor);
    // Each cell's text keeps to its column, cut with "..." as needed.
    user::drawText(dc, label, item.texts[0], 0, true, user::kTextEllipsis);
    if (report) {
      int cx = firstWidth;
      for (size_t c = 1; c < s.columns.size(); ++c) {
        // Sub-items never set have no entry in the texts, so an empty string stands in for them.
        const std::u16string text = c < item.texts.size() ? item.texts[c] : std::u16string();
        RECT cell{cx + 4, r.top, cx + s.columns[c].width - 2, r.bottom};
        user::drawText(dc, cell, text, s.columns[c].fmt == LVCFMT_RIGHT ? 2 : 0, true, user::kTextEllipsis);
        cx += s.columns[c].width;
      }
    }
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

// An index of -1 reports a click on empty space and leaves lParam zero; any other index must be
// valid, since the item is read without a check.
void sendActivate(HWND hwnd, UINT code, int item, POINT p) {
  NMITEMACTIVATE n{};
  n.iItem = item;
  n.ptAction = p;
  if (item >= 0) n.lParam = state(hwnd).items[item].param;
  notify(hwnd, code, &n.hdr);
}

void toggleCheck(HWND hwnd, int index) {
  const UINT current = (state(hwnd).items[index].state & LVIS_STATEIMAGEMASK) >> 12;
  // Image 2 turns into 1, and anything else, even no state image at all, into 2. Going through
  // changeState lets the parent refuse the toggle.
  changeState(hwnd, index, INDEXTOSTATEIMAGEMASK(current == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Leaves one item selected whatever the selection style, as it clears all others first. Index -1,
// a click on empty space, clears the selection but leaves the focus mark where it was.
void userSelect(HWND hwnd, int index) {
  ListState& s = state(hwnd);
  const int count = static_cast<int>(s.items.size());
  for (int i = 0; i < count; ++i)
    if (i != index && (state(hwnd).items[i].state & LVIS_SELECTED)) changeState(hwnd, i, 0, LVIS_SELECTED);
  if (index >= 0) setState(hwnd, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Starts at the item after `start`, so -1 searches from the beginning. An item must have all the
// wanted bits; with neither flag given, the very next item matches.
int nextItem(HWND hwnd, int start, UINT flags) {
  ListState& s = state(hwnd);
  UINT want = 0;
  if (flags & LVNI_SELECTED) want |= LVIS_SELECTED;
  if (flags & LVNI_FOCUSED) want |= LVIS_FOCUSED;
  for (int i = start + 1; i < static_cast<int>(s.items.size()); ++i)
    if ((s.items[i].state & want) == want) return i;
  return -1;
}

}  // namespace

LRESULT CALLBACK listViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      state(hwnd).destroyLists = !(styleOf(hwnd) & LVS_SHAREIMAGELISTS);
      return 0;
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(state(hwnd).items.size());
    case LVM_INSERTCOLUMNW: {
      const auto* in = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (!in) return -1;
      ListState& s = state(hwnd);
      Column c;
      if (in->mask & LVCF_TEXT) c.text = in->pszText ? in->pszText : u"";
      if (in->mask & LVCF_WIDTH) c.width = in->cx;
      if (in->mask & LVCF_FMT) c.fmt = in->fmt;
      // An index past the end appends, and a negative one inserts at the front; the position
      // really used is returned.
      const int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(s.columns.size()));
      s.columns.insert(s.columns.begin() + at, c);
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case LVM_GETCOLUMNW: {
      auto* out = reinterpret_cast<LVCOLUMNW*>(lParam);
      ListState& s = state(hwnd);
      if (!out || wParam >= s.columns.size()) return FALSE;
      if (out->mask & LVCF_TEXT) copyText(s.columns[wParam].text, out->pszText, out->cchTextMax);
      if (out->mask & LVCF_WIDTH) out->cx = s.columns[wParam].width;
      if (out->mask & LVCF_FMT) out->fmt = s.columns[wParam].fmt;
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      ListState& s = state(hwnd);
      return wParam < s.columns.size() ? s.columns[wParam].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      ListState& s = state(hwnd);
      if (wParam >= s.columns.size()) return FALSE;
      // The width is in the low word and must be read as signed, because the two automatic modes
      // are the negative values -1 and -2.
      const int asked = static_cast<short>(LOWORD(lParam));
      const bool fits = asked == LVSCW_AUTOSIZE || asked == LVSCW_AUTOSIZE_USEHEADER;
      s.columns[wParam].width = fits ? fittedWidth(hwnd, wParam, asked == LVSCW_AUTOSIZE_USEHEADER) : asked;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_INSERTITEMW:
      return insertItem(hwnd, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMW: {
      const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
      ListState& s = state(hwnd);
      if (!in || in->iItem < 0 || in->iItem >= static_cast<int>(s.items.size())) return FALSE;
      Item& item = s.items[in->iItem];
      if (in->mask & LVIF_TEXT) textOf(item, in->iSubItem) = in->pszText ? in->pszText : u"";
      // Image, param and state belong to the whole item, so they are ignored when the call names a
      // sub-item.
      if (in->iSubItem == 0) {
        if (in->mask & LVIF_IMAGE) item.image = in->iImage;
        if (in->mask & LVIF_PARAM) item.param = in->lParam;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      // State comes last because setState notifies the parent, whose code may move the items and
      // leave the reference above dangling. A refused change makes the whole call return FALSE,
      // though text, image and param are already stored.
      if ((in->mask & LVIF_STATE) && in->iSubItem == 0) return setState(hwnd, in->iItem, in->state, in->stateMask);
      return TRUE;
    }
    case LVM_GETITEMW: {
      auto* out = reinterpret_cast<LVITEMW*>(lParam);
      ListState& s = state(hwnd);
      if (!out || out->iItem < 0 || out->iItem >= static_cast<int>(s.items.size())) return FALSE;
      Item& item = s.items[out->iItem];
      if (out->mask & LVIF_TEXT) copyText(textOf(item, out->iSubItem), out->pszText, out->cchTextMax);
      if (out->mask & LVIF_IMAGE) out->iImage = item.image;
      if (out->mask & LVIF_PARAM) out->lParam = item.param;
      if (out->mask & LVIF_STATE) out->state = item.state & out->stateMask;
      return TRUE;
    }
    case LVM_FINDITEMW: {
      const auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
      if (!find || !(find->flags & LVFI_PARAM)) return -1;
      const std::vector<Item>& items = state(hwnd).items;
      // The search starts after the item in wParam, with -1 meaning from the first. Only
      // LVFI_PARAM searches are supported; others return -1.
      for (size_t i = static_cast<int>(wParam) < 0 ? 0 : wParam + 1; i < items.size(); ++i)
        if (items[i].param == find->lParam) return static_cast<LRESULT>(i);
      return -1;
    }
    case LVM_SETITEMTEXTW: {
      const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
      ListState& s = state(hwnd);
      if (!in || wParam >= s.items.size()) return FALSE;
      textOf(s.items[wParam], in->iSubItem) = in->pszText ? in->pszText : u"";
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMTEXTW: {
      auto* out = reinterpret_cast<LVITEMW*>(lParam);
      ListState& s = state(hwnd);
      if (!out || wParam >= s.items.size()) return 0;
      const std::u16string& text = textOf(s.items[wParam], out->iSubItem);
      copyText(text, out->pszText, out->cchTextMax);
      // Returns the number of characters that fit, without the terminator: a text of 10 in a
      // buffer of 5 gives 4.
      return out->cchTextMax > 0 ? std::min<LRESULT>(text.size(), out->cchTextMax - 1) : 0;
    }
    case LVM_SETITEMSTATE: {
      const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
      if (!in) return FALSE;
      return setState(hwnd, static_cast<int>(wParam), in->state, in->stateMask);
    }
    case LVM_GETITEMSTATE: {
      ListState& s = state(hwnd);
      return wParam < s.items.size() ? (s.items[wParam].state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETNEXTITEM:
      return nextItem(hwnd, static_cast<int>(wParam), LOWORD(lParam));
    case LVM_GETSELECTEDCOUNT: {
      ListState& s = state(hwnd);
      return std::count_if(s.items.begin(), s.items.end(), [](const Item& i) { return i.state & LVIS_SELECTED; });
    }
    case LVM_DELETEITEM:
      return deleteItem(hwnd, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: {
      // A nonzero answer to LVN_DELETEALLITEMS asks for no LVN_DELETEITEM.
      const bool quiet = sendList(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0) != 0;
      // Items go one at a time from the front, each announced before it disappears. The list is
      // cleared afterwards in either case, which also covers the quiet path.
      if (!quiet)
        while (!state(hwnd).items.empty())
          if (!deleteItem(hwnd, 0)) break;
      state(hwnd).items.clear();
      state(hwnd).top = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_ENSUREVISIBLE: {
      ListState& s = state(hwnd);
      const int i = static_cast<int>(wParam);
      if (i < 0 || i >= static_cast<int>(s.items.size())) return FALSE;
      if (viewOf(hwnd) == LVS_REPORT || viewOf(hwnd) == LVS_LIST) {
        RECT client;
        GetClientRect(hwnd, &client);
        // At least one row is assumed, even when the client is lower than a row. With 10 rows
        // fitting and the first visible row 0, asking for item 12 sets it to 3, so that rows 3 to
        // 12 show.
        const int rows = std::max(1, (client.bottom - headerHeight(hwnd)) / LISTVIEW_ROW_HEIGHT);
        if (i < s.top)
          s.top = i;
        else if (i >= s.top + rows)
          s.top = i - rows + 1;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return TRUE;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      ListState& s = state(hwnd);
      if (!r || wParam >= s.items.size()) return FALSE;
      // The caller passes the wanted part in the rectangle's left field, so it has to be read
      // before the result overwrites it.
      const int part = r->left;
      RECT b = itemBounds(hwnd, static_cast<int>(wParam));
      // Only icon view has separate bounds for icon and label; in the other views each part gets
      // the item's whole bounds.
      if ((part == LVIR_LABEL || part == LVIR_ICON) && viewOf(hwnd) == LVS_ICON) {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, user::fontOf(hwnd));
        const IconParts parts = iconParts(hwnd, dc, static_cast<int>(wParam));
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        b = part == LVIR_LABEL ? parts.label : parts.icon;
      }
      *r = b;
      return TRUE;
    }
    case LVM_HITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->iItem = hitTest(hwnd, info->pt, &info->flags);
      info->iSubItem = 0;
      return info->iItem;
    }
    case LVM_SETIMAGELIST: {
      ListState& s = state(hwnd);
      if (wParam > 2) return 0;
      // The replaced list goes back to the caller and isn't destroyed here; the destructor only
      // covers lists still in a slot.
      HIMAGELIST previous = s.images[wParam];
      s.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETIMAGELIST:
      return wParam <= 2 ? reinterpret_cast<LRESULT>(state(hwnd).images[wParam]) : 0;
    case LVM_SETICONSPACING: {
      ListState& s = state(hwnd);
      const LRESULT previous = MAKELONG(s.spacingCx, s.spacingCy);
      if (lParam == -1) {
        s.spacingCx = s.spacingCy = LISTVIEW_DEFAULT_SPACING;
      } else {
        // A zero half keeps that direction's spacing, which also keeps zero out of the divisions
        // in itemBounds.
        s.spacingCx = LOWORD(lParam) ? LOWORD(lParam) : s.spacingCx;
        s.spacingCy = HIWORD(lParam) ? HIWORD(lParam) : s.spacingCy;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      ListState& s = state(hwnd);
      const DWORD previous = s.exStyle;
      // A zero mask means that all bits are replaced. A mask and value of LVS_EX_CHECKBOXES turn
      // on check boxes and leave the other extended styles alone.
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      s.exStyle = (s.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // Existing items get the unchecked image when check boxes are first turned on, without
      // notifications; items inserted later get it in insertItem.
      if ((s.exStyle & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES))
        for (Item& i : s.items)
          if (!(i.state & LVIS_STATEIMAGEMASK)) i.state |= INDEXTOSTATEIMAGEMASK(1);
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return state(hwnd).exStyle;
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
      if (!compare) return FALSE;
      ListState& s = state(hwnd);
      // Sorts a copy, because the application's compare function may send messages to this list
      // and must find its items whole meanwhile. The result then replaces the items, and equal
      // ones keep their order.
      std::vector<Item> items = s.items;
      std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        return compare(a.param, b.param, static_cast<LPARAM>(wParam)) < 0;
      });
      state(hwnd).items = std::move(items);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      // Focus is taken before anything is selected, since an item's highlight depends on it.
      SetFocus(hwnd);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (const int divider = dividerAt(hwnd, p); divider >= 0) {
        ListState& s = state(hwnd);
        s.resizing = divider;
        // The starting point and width are kept so that each move computes the width from the
        // start of the drag rather than adding up small steps.
        s.resizeFrom = p.x;
        s.resizeWidth = s.columns[divider].width;
        // Capture keeps the mouse messages coming when the drag leaves the control; the button
        // release gives it up.
        SetCapture(hwnd);
        return 0;
      }
      UINT flags = 0;
      const int i = hitTest(hwnd, p, &flags);
      if (i >= 0 && flags == LVHT_ONITEMSTATEICON)
        toggleCheck(hwnd, i);
      else
        userSelect(hwnd, i);
      // The selection's notifications may have led the parent to destroy the window, so it is
      // checked before NM_CLICK goes out.
      if (IsWindow(hwnd)) sendActivate(hwnd, NM_CLICK, i, p);
      return 0;
    }
    case WM_MOUSEMOVE: {
      ListState& s = state(hwnd);
      if (s.resizing < 0 || s.resizing >= static_cast<int>(s.columns.size())) return 0;
      // A column 100 wide grabbed at x 98 and dragged to 120 becomes 122; dragging far to the left
      // stops at 0.
      s.columns[s.resizing].width = std::max(0, s.resizeWidth + GET_X_LPARAM(lParam) - s.resizeFrom);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONUP:
      if (state(hwnd).resizing >= 0) ReleaseCapture();
      state(hwnd).resizing = -1;
      return 0;
    case WM_LBUTTONDBLCLK: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // A double click on a divider fits its column to its texts.
      if (const int divider = dividerAt(hwnd, p); divider >= 0) {
        SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(divider), MAKELPARAM(LVSCW_AUTOSIZE, 0));
        return 0;
      }
      sendActivate(hwnd, NM_DBLCLK, hitTest(hwnd, p, nullptr), p);
      return 0;
    }
    case WM_KEYDOWN: {
      ListState& s = state(hwnd);
      // The keyboard position is the focused item, or -1 without one; Down then goes to the first
      // item, and Up stops at 0 as well.
      const int focus = nextItem(hwnd, -1, LVNI_FOCUSED);
      const int count = static_cast<int>(s.items.size());
      if (wParam == VK_SPACE && focus >= 0 && (s.exStyle & LVS_EX_CHECKBOXES))
        toggleCheck(hwnd, focus);
      else if (wParam == VK_DOWN && count)
        userSelect(hwnd, std::min(focus + 1, count - 1));
      else if (wParam == VK_UP && count)
        userSelect(hwnd, std::max(focus - 1, 0));
      else if (wParam == VK_HOME && count)
        userSelect(hwnd, 0);
      else if (wParam == VK_END && count)
        userSelect(hwnd, count - 1);
      else if (wParam == VK_RETURN)
        notify(hwnd, NM_RETURN);
      return 0;
    }
    case WM_MOUSEHOVER: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      showInfoTip(hwnd, hitTest(hwnd, p, nullptr));
      return 0;
    }
    case WM_GETDLGCODE:
      // Inside a dialog, the arrow keys would otherwise move between controls and not reach
      // WM_KEYDOWN.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The highlight of selected items depends on the focus, so both gaining and losing it need a
      // repaint.
      InvalidateRect(hwnd, nullptr, TRUE);
      notify(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::comctl

namespace tesnav::ui {

// Gives the text left by the last hover, or an empty string when the window has no list state. It
// is a copy, so it stays valid after the control goes.
std::u16string infoTip(HWND hwnd) {
  auto* list = user::existingState<comctl::ListState>(hwnd);
  return list ? list->tip : std::u16string();
}

}  // namespace tesnav::ui
