// The test driver's readers and pickers of list-like controls: list boxes,
// combo boxes, ComboBoxEx, list views, tab controls and tree views. They read
// through the controls' own messages and pick as a user does.
#include <functional>

#include "UserInternal.h"
#include "commctrl.h"
#include "tesnav/Windows.h"

namespace tesnav::ui {

using namespace tesnav::user;

namespace {

// List covers both list boxes and combo boxes, so code that must choose between LB_ and CB_
// messages has to look at the class name again, as selection does.
enum class Kind { None, List, ComboEx, ListView, Tab, Tree };

// The class name is lowered first, so "ListBox" and "LISTBOX" both match. An unknown class gives
// None, which the callers turn into an empty list, -1 or false.
Kind kindOf(HWND hwnd) {
  const std::u16string name = detail::lowerAscii(className(hwnd));
  if (name == u"listbox" || name == u"combobox") return Kind::List;
  if (name == u"comboboxex32") return Kind::ComboEx;
  if (name == u"syslistview32") return Kind::ListView;
  if (name == u"systabcontrol32") return Kind::Tab;
  if (name == u"systreeview32") return Kind::Tree;
  return Kind::None;
}

// A ComboBoxEx wraps an ordinary combo box. The list itself is read and picked through that inner
// window.
HWND innerCombo(HWND comboEx) { return reinterpret_cast<HWND>(SendMessageW(comboEx, CBEM_GETCOMBOCONTROL, 0, 0)); }

std::vector<std::u16string> listViewItems(HWND hwnd) {
  std::vector<std::u16string> out;
  const int n = static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // The buffer is cleared on each pass, so an item that yields no text adds an empty string
    // instead of the one before it, and positions in the result still match item indexes.
    WCHAR text[512] = {};
    LVITEMW item{};
    // Subitem 0 is the first column; the texts of further columns are not read.
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    out.emplace_back(text);
  }
  return out;
}

std::vector<std::u16string> tabItems(HWND hwnd) {
  std::vector<std::u16string> out;
  const int n = static_cast<int>(SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR text[256] = {};
    TCITEMW item{};
    // The mask names the fields wanted; without TCIF_TEXT the tab control would leave the buffer
    // alone.
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(hwnd, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    out.emplace_back(text);
  }
  return out;
}

// Tree items depth first: their handles and texts (indented by depth).
void walkTree(HWND hwnd, HTREEITEM first, int depth, std::vector<HTREEITEM>& handles,
              std::vector<std::u16string>& texts) {
  // Goes along the siblings and, after each one, down into its children. With roots A and C and B
  // under A, the order is A, B, C and the texts are "A", "  B", "C".
  for (HTREEITEM h = first; h;
       h = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h)))) {
    WCHAR text[512] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = h;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // Handle and text are pushed together, so one index serves both vectors.
    handles.push_back(h);
    texts.push_back(std::u16string(static_cast<size_t>(depth) * 2, u' ') + text);
    walkTree(hwnd,
             reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(h))),
             depth + 1, handles, texts);
  }
}

// The results are appended, so callers pass empty vectors; an empty tree leaves them empty.
void treeItems(HWND hwnd, std::vector<HTREEITEM>& handles, std::vector<std::u16string>& texts) {
  walkTree(hwnd, reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, handles, texts);
}

// Clicks the centre of an item's rectangle.
bool clickRect(HWND hwnd, const RECT& r) {
  // An empty rectangle has no point to hit, so the pick fails without a click.
  if (IsRectEmpty(&r)) return false;
  return click(hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

// The positions in this list are the indexes that selection returns and selectItem takes. Tree
// texts keep their indentation of two spaces per level.
std::vector<std::u16string> items(HWND hwnd) {
  switch (kindOf(hwnd)) {
    case Kind::List:
      return listItems(hwnd);
    case Kind::ComboEx:
      return listItems(innerCombo(hwnd));
    case Kind::ListView:
      return listViewItems(hwnd);
    case Kind::Tab:
      return tabItems(hwnd);
    case Kind::Tree: {
      std::vector<HTREEITEM> handles;
      std::vector<std::u16string> texts;
      treeItems(hwnd, handles, texts);
      return texts;
    }
    case Kind::None:
      break;
  }
  return {};
}

int selection(HWND hwnd) {
  const bool combo = detail::lowerAscii(className(hwnd)) == u"combobox";
  switch (kindOf(hwnd)) {
    case Kind::List: {
      const LRESULT r = SendMessageW(hwnd, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
      // Both controls report "no selection" as a negative value, which becomes a plain -1.
      return r < 0 ? -1 : static_cast<int>(r);
    }
    case Kind::ComboEx: {
      const LRESULT r = SendMessageW(innerCombo(hwnd), CB_GETCURSEL, 0, 0);
      return r < 0 ? -1 : static_cast<int>(r);
    }
    case Kind::ListView:
      // A start of -1 makes the search include the first row. With several rows selected the
      // lowest index is returned, with none -1.
      return static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    case Kind::Tab:
      return static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
    case Kind::Tree: {
      std::vector<HTREEITEM> handles;
      std::vector<std::u16string> texts;
      treeItems(hwnd, handles, texts);
      // The tree knows its selection only as a handle, so the index is found by walking the tree
      // again and comparing. With no selection the handle is null, which the walk never stores,
      // and the result is -1.
      const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
      for (size_t i = 0; i < handles.size(); ++i)
        if (handles[i] == selected) return static_cast<int>(i);
      return -1;
    }
    case Kind::None:
      break;
  }
  return -1;
}

bool selectItem(HWND hwnd, int index) {
  if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd)) return false;
  switch (kindOf(hwnd)) {
    case Kind::List:
    case Kind::ComboEx: {
      // For a ComboBoxEx both the focus and the pick go to the inner combo box.
      HWND target = kindOf(hwnd) == Kind::ComboEx ? innerCombo(hwnd) : hwnd;
      SetFocus(target);
      const bool done = userSelectItem(target, index);
      user::pumpUntilIdle();
      return done;
    }
    case Kind::ListView: {
      RECT r{};
      // LVM_GETITEMRECT reads the wanted part of the row from the left field before it fills the
      // rectangle, so this must be set before the call.
      r.left = LVIR_BOUNDS;
      if (index < 0 || !SendMessageW(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
        return false;
      return clickRect(hwnd, r);
    }
    case Kind::Tab: {
      RECT r{};
      // The sign is tested first, because a negative index cast to WPARAM would become a huge one.
      if (index < 0 || !SendMessageW(hwnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
        return false;
      return clickRect(hwnd, r);
    }
    case Kind::Tree: {
      std::vector<HTREEITEM> handles;
      std::vector<std::u16string> texts;
      treeItems(hwnd, handles, texts);
      if (index < 0 || static_cast<size_t>(index) >= handles.size()) return false;
      SetFocus(hwnd);
      // The item is chosen by its handle, so this needs no visible rectangle, unlike the list view
      // and tab cases.
      SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(handles[static_cast<size_t>(index)]));
      user::pumpUntilIdle();
      return true;
    }
    case Kind::None:
      break;
  }
  return false;
}

}  // namespace tesnav::ui
