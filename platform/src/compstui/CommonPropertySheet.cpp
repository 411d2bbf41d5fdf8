// The common property sheet: runs a printer driver's property-sheet UI
// function (REASON_INIT, GET_INFO_HEADER, the sheet, REASON_DESTROY), takes
// its pages through pfnComPropSheet, and builds an item page for every
// COMPROPSHEETUI it is handed: a tree of the items, below it the control of
// the selected item (list box, edit box or number with an up-down control).
// A change by the user goes into the OPTITEM and to the caller's callback
// (CPSUICB_REASON_SEL_CHANGED); after an answer of CPSUICB_ACTION_OPTIF_CHANGED
// the items flagged OPTIF_CHANGED are read again. PSN_APPLY reaches the
// callback as CPSUICB_REASON_APPLYNOW.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commctrl.h"
#include "compstui.h"
#include "tesnav/CommonPropertySheet.h"
#include "tesnav/SystemTexts.h"
#include "windows.h"

namespace tesnav::cpsui {

namespace {

struct ItemPage {
  // Belongs to the caller and is not copied: edits go straight into its items, so it has to stay
  // valid until the sheet has closed.
  COMPROPSHEETUI* ui = nullptr;
  // The page is created from these bytes in memory, so they are kept here for as long as the page
  // may need them.
  std::vector<BYTE> tmpl;
  std::u16string title;
  HWND page = nullptr;
  int current = -1;             // index into pOptItem
  bool filling = false;         // the page itself is writing its controls
  std::vector<HTREEITEM> rows;  // per item; null while hidden
};

// State of one CommonPropertySheetUIW call. It owns the item pages, whose addresses the property
// sheet pages carry in lParam; unique_ptr keeps those addresses fixed when the vector grows.
struct Session {
  std::vector<HPROPSHEETPAGE> pages;
  std::vector<std::unique_ptr<ItemPage>> itemPages;
  int start = 0;
  // Tells a result set through CPSFUNC_SET_RESULT from the default, since any value may be a real
  // result.
  bool resultSet = false;
  ULONG_PTR result = CPSUI_CANCEL;
};

// Page handles are this base plus the index in Session::pages, so the first page does not get 0,
// which means failure.
constexpr LONG_PTR kPageHandleBase = 0x43500000;

std::set<Session*>& sessions() {
  static std::set<Session*> live;
  return live;
}

// The pointer is looked up by value before anyone dereferences it. A handle kept after its call
// has finished is therefore rejected instead of being followed into freed memory.
Session* sessionOf(HANDLE handle) {
  auto* s = static_cast<Session*>(handle);
  return sessions().count(s) ? s : nullptr;
}

// ---- the item page's dialog template ----

class Template {
 public:
  // Writes a DLGTEMPLATE field by field: styles, item count, position and size, then empty menu,
  // class and title. The font size and face at the end are there because DS_SETFONT is set;
  // without that flag they would be misread.
  Template(int cx, int cy) {
    dword(WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL);
    dword(WS_EX_CONTROLPARENT);
    // The count sits after two DWORDs, at byte 8. It starts at 0 and item() raises it, so it
    // matches the items written.
    countAt_ = bytes_.size();
    word(0);
    word(0), word(0), word(static_cast<WORD>(cx)), word(static_cast<WORD>(cy));
    word(0);
    word(0);
    text(u"");
    word(8);
    text(u"MS Shell Dlg");
  }
  // Each item record must begin on a DWORD boundary, hence the padding first: at 50 bytes, two
  // zeros are added. Only the low byte of the count is raised, which limits a template to 255
  // items.
  void item(const std::u16string& cls, int id, DWORD style, int x, int y, int cx, int cy) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    dword(style | WS_CHILD);
    dword(0);
    word(static_cast<WORD>(x)), word(static_cast<WORD>(y)), word(static_cast<WORD>(cx)), word(static_cast<WORD>(cy));
    word(static_cast<WORD>(id));
    text(cls);
    text(u"");
    word(0);
    ++bytes_[countAt_];
  }
  // Moves the bytes out, so it has to be the last call on the object.
  std::vector<BYTE> take() { return std::move(bytes_); }

 private:
  void word(WORD v) {
    bytes_.push_back(static_cast<BYTE>(v));
    bytes_.push_back(static_cast<BYTE>(v >> 8));
  }
  void dword(DWORD v) {
    word(static_cast<WORD>(v));
    word(static_cast<WORD>(v >> 16));
  }
  // The terminating null is written even for an empty string, where that single zero word also
  // means "none" in the template.
  void text(const std::u16string& t) {
    for (char16_t c : t) word(c);
    word(0);
  }
  std::vector<BYTE> bytes_;
  size_t countAt_ = 0;
};

// The list, edit, number and up-down controls overlap below the label and lack WS_VISIBLE.
// showControlOf() reveals the ones that fit the selected item.
std::vector<BYTE> itemPageTemplate() {
  Template t(252, 218);
  t.item(WC_TREEVIEWW, kTreeId, WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_SHOWSELALWAYS, 7, 7, 238, 124);
  t.item(u"Static", kLabelId, WS_VISIBLE | SS_LEFT, 7, 136, 238, 10);
  t.item(u"ListBox", kListId, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 7, 148, 238, 40);
  t.item(u"Edit", kEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 148, 238, 14);
  t.item(u"Edit", kNumberId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 148, 60, 14);
  // UDS_AUTOBUDDY takes the control before it in the z-order, so this item has to follow the
  // number edit directly.
  t.item(UPDOWN_CLASSW, kSpinId, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 67,
         148, 10, 14);
  t.item(u"Static", kLegendId, WS_VISIBLE | SS_LEFT, 7, 194, 238, 20);
  return t.take();
}

// ---- reading the items ----

OPTITEM* itemAt(ItemPage& p, int index) {
  if (!p.ui || !p.ui->pOptItem || index < 0 || index >= p.ui->cOptItem) return nullptr;
  return &p.ui->pOptItem[index];
}

// An item without an option type gives -1, so callers can compare types without checking pOptType
// first.
int typeOf(const OPTITEM& item) { return item.pOptType ? item.pOptType->Type : -1; }

std::u16string textOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// The text shown for an item's value depends on its type: the chosen option's text, the edit
// buffer or the number. A selection outside the options, such as Sel 3 with Count 3, gives an
// empty string instead of reading past the array.
std::u16string valueText(const OPTITEM& item) {
  const OPTTYPE* type = item.pOptType;
  if (!type) return {};
  switch (type->Type) {
    case TVOT_LISTBOX:
    case TVOT_COMBOBOX:
      if (type->pOptParam && item.Sel >= 0 && item.Sel < type->Count) return textOf(type->pOptParam[item.Sel].pData);
      return {};
    case TVOT_EDITBOX:
      return textOf(item.pSel);
    case TVOT_UDARROW: {
      const std::string digits = std::to_string(item.Sel);
      return std::u16string(digits.begin(), digits.end());
    }
    default:
      return {};
  }
}

// Builds rows such as "Tray: Upper (disabled) [warning]". An item with no type shows its name
// alone, and the stop mark wins when both icon flags are set.
std::u16string rowText(const OPTITEM& item) {
  std::u16string row = textOf(item.pName);
  if (item.pOptType) row += u": " + valueText(item);
  if (item.Flags & OPTIF_DISABLED) row += u" (disabled)";
  if (item.Flags & OPTIF_OVERLAY_STOP_ICON)
    row += u" [stop]";
  else if (item.Flags & OPTIF_OVERLAY_WARNING_ICON)
    row += u" [warning]";
  return row;
}

HWND control(ItemPage& p, int id) { return GetDlgItem(p.page, id); }

// ---- showing ----

void showControlOf(ItemPage& p) {
  // Filling the controls raises the same notifications as typing does, for example EN_CHANGE from
  // SetWindowTextW. While this is set, itemPageProc ignores them, so showing an item does not
  // count as changing it.
  p.filling = true;
  HWND list = control(p, kListId), edit = control(p, kEditId), number = control(p, kNumberId),
       spin = control(p, kSpinId);
  for (HWND h : {list, edit, number, spin}) ShowWindow(h, SW_HIDE);
  OPTITEM* item = itemAt(p, p.current);
  SetWindowTextW(control(p, kLabelId), item ? textOf(item->pName).c_str() : u"");
  if (item && item->pOptType) {
    const OPTTYPE& type = *item->pOptType;
    const BOOL enabled = (item->Flags & OPTIF_DISABLED) ? FALSE : TRUE;
    switch (type.Type) {
      case TVOT_LISTBOX:
      case TVOT_COMBOBOX:
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < type.Count && type.pOptParam; ++i) {
          if (type.pOptParam[i].Flags & OPTPF_HIDE) {
            // A hidden option still takes an empty line, because list positions are used directly
            // as option indexes. With A, hidden B and C, C must stay at 2 to agree with Sel.
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
            continue;
          }
          std::u16string entry = textOf(type.pOptParam[i].pData);
          if (type.pOptParam[i].Flags & OPTPF_DISABLED) entry += u" (disabled)";
          SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        }
        SendMessageW(list, LB_SETCURSEL, item->Sel, 0);
        EnableWindow(list, enabled);
        ShowWindow(list, SW_SHOW);
        break;
      case TVOT_EDITBOX: {
        // The second option parameter holds the buffer size in characters, including the null: 32
        // allows 31 typed characters. Without it the size is 0, and onEditChange() stores nothing.
        const ULONG_PTR size = type.Count >= 2 && type.pOptParam ? type.pOptParam[1].IconID : 0;
        SendMessageW(edit, EM_LIMITTEXT, size > 0 ? size - 1 : 0, 0);
        SetWindowTextW(edit, item->pSel ? item->pSel : u"");
        EnableWindow(edit, enabled);
        ShowWindow(edit, SW_SHOW);
        break;
      }
      case TVOT_UDARROW: {
        // The second option parameter gives the range, low end in IconID and high end in lParam;
        // otherwise it is 0 to 100. IconID is unsigned, and the cast to LONG brings back a
        // negative low end.
        const LONG low = type.Count >= 2 && type.pOptParam ? static_cast<LONG>(type.pOptParam[1].IconID) : 0;
        const LONG high = type.Count >= 2 && type.pOptParam ? static_cast<LONG>(type.pOptParam[1].lParam) : 100;
        SendMessageW(spin, UDM_SETRANGE32, low, high);
        SendMessageW(spin, UDM_SETPOS32, 0, item->Sel);
        const std::string digits = std::to_string(item->Sel);
        SetWindowTextW(number, std::u16string(digits.begin(), digits.end()).c_str());
        EnableWindow(number, enabled);
        EnableWindow(spin, enabled);
        ShowWindow(number, SW_SHOW);
        ShowWindow(spin, SW_SHOW);
        break;
      }
      default:
        break;
    }
  }
  p.filling = false;
}

// Below the tree, what the marks on its rows mean, for the marks it shows.
void showLegend(ItemPage& p) {
  bool warning = false, stop = false;
  // Rows left out of the tree do not count. An item with both flags counts as stop only, the same
  // precedence as in rowText(), so the legend explains just the marks on show.
  for (size_t i = 0; i < p.rows.size(); ++i) {
    if (!p.rows[i]) continue;
    const DWORD flags = p.ui->pOptItem[i].Flags;
    stop = stop || (flags & OPTIF_OVERLAY_STOP_ICON);
    warning = warning || ((flags & OPTIF_OVERLAY_WARNING_ICON) && !(flags & OPTIF_OVERLAY_STOP_ICON));
  }
  std::u16string legend;
  if (warning) legend = tesnav::ui::systemText(tesnav::ui::SystemText::WarningMark);
  if (stop) legend += (legend.empty() ? u"" : u"\n") + tesnav::ui::systemText(tesnav::ui::SystemText::StopMark);
  SetWindowTextW(control(p, kLegendId), legend.c_str());
}

// The tree again from the items: hidden items leave it, texts and flags are
// read afresh, the selected item stays selected while it is shown.
void rebuildTree(ItemPage& p) {
  HWND tree = control(p, kTreeId);
  SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  // One entry per item, hidden or not, so that rows and pOptItem share their indexes. The old
  // handles became invalid with the delete above.
  p.rows.assign(p.ui ? p.ui->cOptItem : 0, nullptr);
  for (int i = 0; i < static_cast<int>(p.rows.size()); ++i) {
    const OPTITEM& item = p.ui->pOptItem[i];
    if (item.Flags & OPTIF_HIDE) continue;
    const std::u16string row = rowText(item);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(row.c_str());
    // The item index travels with the row, because with hidden items a row's position differs from
    // its index. treeProc() reads it back.
    insert.item.lParam = i;
    p.rows[i] = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  showLegend(p);
  // A selected item that is now hidden or gone loses the selection. This must precede the next
  // line, which would otherwise pass on a null handle or read outside rows.
  if (p.current >= 0 && (p.current >= static_cast<int>(p.rows.size()) || !p.rows[p.current])) p.current = -1;
  if (p.current >= 0) SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(p.rows[p.current]));
}

// Sets current before showing, since showControlOf() works from it. Hidden items and bad indexes
// leave the selection as it was.
void selectItem(ItemPage& p, int index) {
  if (!itemAt(p, index) || index >= static_cast<int>(p.rows.size()) || !p.rows[index]) return;
  p.current = index;
  SendMessageW(control(p, kTreeId), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(p.rows[index]));
  showControlOf(p);
}

// Fills a CPSUICBPARAM for the caller's callback and returns its action. Without a callback the
// answer is CPSUICB_ACTION_NONE, which the callers treat as consent.
LONG callBack(ItemPage& p, WORD reason, OPTITEM* item, LONG oldSel, LPWSTR oldText) {
  if (!p.ui || !p.ui->pfnCallBack) return CPSUICB_ACTION_NONE;
  CPSUICBPARAM param{};
  param.cbSize = sizeof param;
  param.Reason = reason;
  param.hDlg = p.page;
  param.pOptItem = p.ui->pOptItem;
  param.cOptItem = p.ui->cOptItem;
  param.pCurItem = item;
  // The old value is either a text or a number, and the two fields share storage, so only one may
  // be written. A null oldText selects the number.
  if (oldText)
    param.pOldSel = oldText;
  else
    param.OldSel = oldSel;
  param.UserData = p.ui->UserData;
  return p.ui->pfnCallBack(&param);
}

// The user changed the current item: the sheet may apply, the caller hears
// it, and what the callback flagged OPTIF_CHANGED is read again. The control
// being used is shown again only when its item's state or options changed, so
// that typing goes on undisturbed.
void changed(ItemPage& p, OPTITEM& item, LONG oldSel, LPWSTR oldText) {
  // Tells the sheet that this page has unsaved changes, which enables its Apply button.
  PropSheet_Changed(GetParent(p.page), p.page);
  const DWORD shownFlags = OPTIF_DISABLED | OPTIF_HIDE;
  // Taken before the callback, so that the test at the end can see whether it hid, disabled or
  // enabled this very item.
  const DWORD before = item.Flags & shownFlags;
  // Cleared first, so that the flag, if set afterwards, can only come from the callback.
  item.Flags &= ~OPTIF_CHANGED;
  LONG action = CPSUICB_ACTION_NONE;
  if (item.Flags & OPTIF_CALLBACK) action = callBack(p, CPSUICB_REASON_SEL_CHANGED, &item, oldSel, oldText);
  // Has to be read before the loop below clears the flag on every item. The loop makes sure no
  // mark is left over for the next change.
  const bool flagged = (item.Flags & OPTIF_CHANGED) != 0;
  for (int i = 0; p.ui && i < p.ui->cOptItem; ++i) p.ui->pOptItem[i].Flags &= ~OPTIF_CHANGED;
  // Runs whatever the callback answered, because the row also shows the item's own new value.
  rebuildTree(p);
  const int type = typeOf(item);
  const bool isList = type == TVOT_LISTBOX || type == TVOT_COMBOBOX;
  // An edit box that was merely flagged is not refilled here, which would disturb typing. A list
  // is refilled, as its options may differ now. If the callback disables the item, the shown flags
  // differ from before and the control is greyed.
  if (action == CPSUICB_ACTION_REINIT_ITEMS || (item.Flags & shownFlags) != before || (flagged && isList))
    showControlOf(p);
}

void onListChange(ItemPage& p) {
  OPTITEM* item = itemAt(p, p.current);
  const int type = item ? typeOf(*item) : -1;
  // With no item the type is -1, so the first half is already true and item is not dereferenced.
  if ((type != TVOT_LISTBOX && type != TVOT_COMBOBOX) || !item->pOptType->pOptParam) return;
  if (item->Flags & OPTIF_DISABLED) return;
  const LONG chosen = static_cast<LONG>(SendMessageW(control(p, kListId), LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL gives -1 when nothing is selected. Choosing the current option again is no change
  // and does not reach the callback.
  if (chosen < 0 || chosen >= item->pOptType->Count || chosen == item->Sel) return;
  const BYTE flags = item->pOptType->pOptParam[chosen].Flags;
  if (flags & (OPTPF_DISABLED | OPTPF_HIDE)) {
    // A disabled option cannot be chosen.
    p.filling = true;
    // The list has already moved its highlight, so it is put back to the option the item still
    // holds.
    SendMessageW(control(p, kListId), LB_SETCURSEL, item->Sel, 0);
    p.filling = false;
    return;
  }
  const LONG old = item->Sel;
  item->Sel = chosen;
  changed(p, *item, old, nullptr);
}

void onEditChange(ItemPage& p) {
  OPTITEM* item = itemAt(p, p.current);
  // pSel is the caller's own buffer and receives the text, so an item without one cannot be
  // edited.
  if (!item || !item->pSel || typeOf(*item) != TVOT_EDITBOX || (item->Flags & OPTIF_DISABLED)) return;
  const OPTTYPE& type = *item->pOptType;
  const ULONG_PTR size = type.Count >= 2 && type.pOptParam ? type.pOptParam[1].IconID : 0;
  if (size == 0) return;
  std::vector<WCHAR> text(size, 0);
  GetWindowTextW(control(p, kEditId), text.data(), static_cast<int>(size));
  // A copy, because pSel is overwritten below while the callback still needs the old text. It
  // lives until changed() returns, so a callback must not keep the pointer.
  std::u16string old(item->pSel);
  if (old == text.data()) return;
  // Copies the whole size, including the zeros after the text, so pSel must really have room for
  // that many characters.
  std::copy_n(text.data(), size, item->pSel);
  item->pSel[size - 1] = 0;
  changed(p, *item, 0, const_cast<LPWSTR>(old.c_str()));
}

// Both the number edit and the up-down control end up here. One click on an arrow can arrive by
// both ways; the second finds value equal to Sel and stops, so the callback hears of it once.
void onNumberChange(ItemPage& p, LONG value) {
  OPTITEM* item = itemAt(p, p.current);
  if (!item || typeOf(*item) != TVOT_UDARROW || value == item->Sel || (item->Flags & OPTIF_DISABLED)) return;
  const LONG old = item->Sel;
  item->Sel = value;
  changed(p, *item, old, nullptr);
}

// Null before WM_INITDIALOG has stored the pointer and again after WM_DESTROY; callers have to
// check.
ItemPage* pageOf(HWND page) { return reinterpret_cast<ItemPage*>(GetWindowLongPtrW(page, DWLP_USER)); }

// Clicks on the tree select the item of the row under the pointer. The
// tree's own procedure is kept in its GWLP_USERDATA.
LRESULT CALLBACK treeProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tree, GWLP_USERDATA));
  ItemPage* p = pageOf(GetParent(tree));
  if (p && message == WM_LBUTTONDOWN) {
    // The row comes from the height alone: a click two and a half rows down gives 2, hence two
    // steps from the first visible row. Stepping to the next sibling is enough because all rows
    // are inserted at the root.
    const int row = static_cast<short>(HIWORD(lParam)) / TREEVIEW_ROW_HEIGHT;
    HTREEITEM at = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    for (int i = 0; i < row && at; ++i)
      at = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at)));
    SetFocus(tree);
    // A click below the last row only takes the focus and keeps the selection.
    if (at) {
      TVITEMW item{};
      item.mask = TVIF_PARAM;
      item.hItem = at;
      SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      selectItem(*p, static_cast<int>(item.lParam));
    }
    // The tree's own procedure does not see the click, as the selection has already been made
    // here.
    return 0;
  }
  return original ? CallWindowProcW(original, tree, message, wParam, lParam)
                  : DefWindowProcW(tree, message, wParam, lParam);
}

// A dialog procedure's return value only says whether a message was handled. The answer to a
// notification goes through DWLP_MSGRESULT, paired with returning TRUE.
void setMessageResult(HWND page, LRESULT value) { SetWindowLongPtrW(page, DWLP_MSGRESULT, value); }

INT_PTR CALLBACK itemPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    // For a property sheet page, lParam points to its PROPSHEETPAGEW, whose own lParam is the
    // ItemPage set in addItemPage().
    auto* p = reinterpret_cast<ItemPage*>(psp->lParam);
    // Must come first, since control() finds the page's controls through it.
    p->page = page;
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(p));
    HWND tree = control(*p, kTreeId);
    // The old procedure is saved before it is replaced. In the other order treeProc() would find
    // itself here and call itself without end.
    SetWindowLongPtrW(tree, GWLP_USERDATA, GetWindowLongPtrW(tree, GWLP_WNDPROC));
    SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&treeProc));
    SendMessageW(control(*p, kSpinId), UDM_SETBUDDY, reinterpret_cast<WPARAM>(control(*p, kNumberId)), 0);
    for (int i = 0; p->ui && i < p->ui->cOptItem; ++i) p->ui->pOptItem[i].Flags &= ~OPTIF_CHANGED;
    rebuildTree(*p);
    int first = -1;
    for (int i = 0; i < static_cast<int>(p->rows.size()); ++i) {
      if (!p->rows[i]) continue;
      // Takes the first visible item unless a visible one carries OPTIF_INITIAL_TVITEM. With item
      // 0 hidden, 1 and 2 plain and 3 flagged, first goes from -1 to 1 and then to 3.
      if (first < 0 || (p->ui->pOptItem[i].Flags & OPTIF_INITIAL_TVITEM)) first = i;
      if (p->ui->pOptItem[i].Flags & OPTIF_INITIAL_TVITEM) break;
    }
    if (first >= 0)
      selectItem(*p, first);
    else
      showControlOf(*p);
    return TRUE;
  }
  ItemPage* p = pageOf(page);
  if (!p) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      if (p->filling) return TRUE;
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == kListId && code == LBN_SELCHANGE)
        onListChange(*p);
      else if (id == kEditId && code == EN_CHANGE)
        onEditChange(*p);
      else if (id == kNumberId && code == EN_CHANGE) {
        BOOL ok = FALSE;
        const int value = static_cast<int>(GetDlgItemInt(page, kNumberId, &ok, TRUE));
        // Text that is not a number, such as an emptied box, leaves the item at its last value.
        if (ok) onNumberChange(*p, value);
      }
      return TRUE;
    }
    case WM_VSCROLL:
      if (!p->filling && reinterpret_cast<HWND>(lParam) == control(*p, kSpinId))
        onNumberChange(*p, static_cast<LONG>(SendMessageW(control(*p, kSpinId), UDM_GETPOS32, 0, 0)));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header) return FALSE;
      if (header->code == PSN_SETACTIVE || header->code == PSN_KILLACTIVE || header->code == PSN_RESET) {
        setMessageResult(page, FALSE);
        return TRUE;
      }
      if (header->code == PSN_APPLY) {
        // On Apply the callback is asked whether or not the item has OPTIF_CALLBACK, and the item
        // passed is null when none is selected. CPSUICB_ACTION_NO_APPLY_EXIT refuses the apply and
        // keeps the sheet open.
        const LONG action = callBack(*p, CPSUICB_REASON_APPLYNOW, itemAt(*p, p->current), 0, nullptr);
        setMessageResult(page, action == CPSUICB_ACTION_NO_APPLY_EXIT ? PSNRET_INVALID_NOCHANGEPAGE : PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      // The ItemPage belongs to the session and outlives its window, so both links between them
      // are cut here. Later messages find no page and are not handled.
      p->page = nullptr;
      SetWindowLongPtrW(page, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

// ---- pfnComPropSheet ----

LONG_PTR addPage(Session& s, HPROPSHEETPAGE page) {
  if (!page) return 0;
  s.pages.push_back(page);
  return kPageHandleBase + static_cast<LONG_PTR>(s.pages.size() - 1);
}

LONG_PTR addItemPage(Session& s, COMPROPSHEETUI* ui, LPDWORD pageCount) {
  // An empty item list may come without an array; a count without an array is refused, since the
  // items would be read through null.
  if (!ui || ui->cbSize < sizeof(COMPROPSHEETUI) || (ui->cOptItem && !ui->pOptItem)) return 0;
  auto p = std::make_unique<ItemPage>();
  p->ui = ui;
  p->tmpl = itemPageTemplate();
  using tesnav::ui::SystemText;
  p->title = tesnav::ui::systemText(ui->pDlgPage == CPSUI_PDLGPAGE_PRINTERPROP ? SystemText::DeviceSettingsPage
                                    : ui->pDlgPage == CPSUI_PDLGPAGE_DOCPROP   ? SystemText::LayoutPage
                                                                               : SystemText::AdvancedPage);
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  psp.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  psp.hInstance = ui->hInstCaller;
  // The template, title and ItemPage are passed as pointers, so they sit in the heap object and
  // not in locals.
  psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(p->tmpl.data());
  psp.pszTitle = p->title.c_str();
  psp.pfnDlgProc = itemPageProc;
  psp.lParam = reinterpret_cast<LPARAM>(p.get());
  HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
  if (!page) return 0;
  const LONG_PTR handle = addPage(s, page);
  // Moving the unique_ptr leaves the ItemPage where it is, so the pointers given to the page stay
  // good. On the failure path above it is freed instead.
  s.itemPages.push_back(std::move(p));
  if (pageCount) *pageCount = 1;
  return handle;
}

// The function handed to the driver as pfnComPropSheet. Each request acts on the session behind
// the handle; 0 means refused, which covers unknown requests and finished sessions.
LONG_PTR comPropSheet(HANDLE handle, UINT function, LPARAM first, LPARAM second) {
  Session* s = sessionOf(handle);
  if (!s) return 0;
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
      return addPage(*s, reinterpret_cast<HPROPSHEETPAGE>(first));
    case CPSFUNC_ADD_PROPSHEETPAGEW:
      return first ? addPage(*s, CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(first))) : 0;
    case CPSFUNC_ADD_PCOMPROPSHEETUIW:
      return addItemPage(*s, reinterpret_cast<COMPROPSHEETUI*>(first), reinterpret_cast<LPDWORD>(second));
    case CPSFUNC_SET_HSTARTPAGE: {
      // Turns a page handle back into its index. Anything that was not given out by addPage() for
      // this session falls outside the range and leaves the start page alone.
      const LONG_PTR index = static_cast<LONG_PTR>(first) - kPageHandleBase;
      if (index < 0 || index >= static_cast<LONG_PTR>(s->pages.size())) return 0;
      s->start = static_cast<int>(index);
      return 1;
    }
    case CPSFUNC_GET_PAGECOUNT:
      return static_cast<LONG_PTR>(s->pages.size());
    case CPSFUNC_SET_RESULT:
      s->resultSet = true;
      s->result = static_cast<ULONG_PTR>(second);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// ---- what tests read and do ----

std::vector<std::u16string> itemRows(HWND page) {
  std::vector<std::u16string> rows;
  HWND tree = GetDlgItem(page, kTreeId);
  if (!tree) return rows;
  for (auto at = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); at;
       at = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at)))) {
    WCHAR text[512] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = at;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    rows.emplace_back(text);
  }
  return rows;
}

// Goes through the real click path instead of calling selectItem(). Among shown items with the
// same name the first one is taken; false means none matched or the page is not set up.
bool clickItem(HWND page, const std::u16string& name) {
  HWND tree = GetDlgItem(page, kTreeId);
  ItemPage* p = tree ? pageOf(page) : nullptr;
  if (!p) return false;
  for (int i = 0; i < static_cast<int>(p->rows.size()); ++i) {
    if (!p->rows[i] || textOf(p->ui->pOptItem[i].pName) != name) continue;
    // Brings the row to the top, so that a click half a row down is computed as row 0 in
    // treeProc() and hits it.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(p->rows[i]));
    return tesnav::ui::click(tree, 20, TREEVIEW_ROW_HEIGHT / 2);
  }
  return false;
}

}  // namespace tesnav::cpsui

using namespace tesnav::cpsui;

extern "C" {

LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, LPDWORD result) {
  // Set at the start so that the early returns also leave a defined result.
  if (result) *result = CPSUI_CANCEL;
  if (!function) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  InitCommonControls();
  auto session = std::make_unique<Session>();
  Session& s = *session;
  // Must happen before the first call of function, which already adds its pages through
  // comPropSheet() during REASON_INIT.
  sessions().insert(&s);
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.Version = 0x0100;
  info.Reason = PROPSHEETUI_REASON_INIT;
  info.hComPropSheet = &s;
  info.pfnComPropSheet = comPropSheet;
  info.lParamInit = lParam;
  // Ends the session on each path after this point: the handle stops working, and pages that no
  // sheet took over are destroyed. After a sheet has run the list is already empty, which avoids
  // destroying them twice.
  auto finish = [&](LONG answer) {
    sessions().erase(&s);
    for (HPROPSHEETPAGE page : s.pages) DestroyPropertySheetPage(page);
    s.pages.clear();
    return answer;
  };
  if (function(&info, lParam) <= 0) return finish(ERR_CPSUI_GETLASTERROR);

  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = owner;
  info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  std::u16string caption = tesnav::ui::preferencesTitle(u"");
  // The driver's title replaces the default caption only if the call succeeds and the title is not
  // empty. Copying it means the driver's string is not needed later.
  if (function(&info, reinterpret_cast<LPARAM>(&header)) > 0 && header.pTitle && *header.pTitle)
    caption = header.pTitle;

  LONG answer = ERR_CPSUI_NO_PROPSHEETPAGE;
  if (!s.pages.empty()) {
    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_NOCONTEXTHELP;
    sheet.hwndParent = owner;
    sheet.hInstance = header.hInst;
    sheet.pszCaption = caption.c_str();
    sheet.nPages = static_cast<UINT>(s.pages.size());
    sheet.nStartPage = static_cast<UINT>(s.start);
    sheet.phpage = s.pages.data();
    const INT_PTR shown = PropertySheetW(&sheet);
    s.pages.clear();  // the sheet destroyed them
    // PropertySheetW returns a negative value on failure, a positive one after OK and 0 after
    // Cancel.
    answer = shown < 0 ? ERR_CPSUI_GETLASTERROR : (shown > 0 ? CPSUI_OK : CPSUI_CANCEL);
  }
  // Sent even when no pages were added, so that the driver can release what it set up at
  // REASON_INIT. Its lParam is TRUE only after OK.
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  function(&info, answer == CPSUI_OK ? TRUE : FALSE);
  // Read after REASON_DESTROY, because the driver may still set its result during that call, when
  // the session is still live. A result from CPSFUNC_SET_RESULT takes precedence over info.Result.
  if (result) *result = static_cast<DWORD>(s.resultSet ? s.result : info.Result);
  return finish(answer);
}

}  // extern "C"
