/*
 * Wraps a Win32 tree view and fills it by path. insertItem records the handle of an item under its
 * parent's path, a slash and its name, and later calls find their parent through that string, so a
 * parent has to be inserted before its children. clearTree empties the window and the recorded
 * handles together.
 */
#include "TreeViewComponent.h"

#include <new>

#include "ControlIdPool.h"
#include "MakeShared.h"
#include "VisualTheme.h"

namespace {

// Child, visible, bordered, a group and tab stop of its own, with buttons,
// lines and lines at the root, the selection shown without the focus.
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | TVS_SHOWSELALWAYS |
                             TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS;

}  // namespace

std::shared_ptr<TreeViewComponent> TreeViewComponent::create(const std::u16string& name, const ItemRect& rect,
                                                             HWND parent, std::weak_ptr<Coordinator> owner,
                                                             const std::shared_ptr<ControlIdPool>& pool,
                                                             MetaDataIF* textSource) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    return makeShared(new TreeViewComponent(name, rect, id, parent, std::move(owner), pool, textSource));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

HWND TreeViewComponent::createWindow() {
  try {
    return makeWindow(WS_EX_NOPARENTNOTIFY, u"SysTreeView32", u"", style() | kTreeStyle);
  } catch (...) {
    return nullptr;
  }
}

void TreeViewComponent::updateText() {
  try {
    GuiComponent::updateText();
    if (getHwnd()) SetExplorerTheme(getHwnd());
  } catch (...) {
  }
}

void TreeViewComponent::clearTree() {
  try {
    if (getHwnd()) SendMessageW(getHwnd(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // The handles died with the items, so the map and topItem_ must not outlive them.
    items_.clear();
    topItem_ = nullptr;
  } catch (...) {
  }
}

void TreeViewComponent::insertItem(const std::u16string& parentPath, const std::u16string& name,
                                   const std::u16string& text) {
  try {
    HTREEITEM parent = TVI_ROOT;
    // An empty path means the top level. Item "a" there is recorded as "/a", so its child "b" is
    // inserted with the parent path "/a" and recorded as "/a/b".
    if (!parentPath.empty()) {
      const auto found = items_.find(parentPath);
      parent = found == items_.end() ? nullptr : found->second;
    }
    // The insert structure wants a writable text pointer, hence the copy.
    std::u16string shown = text;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = shown.data();
    HWND window = getHwnd();
    auto* item =
        window
            ? reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)))
            : nullptr;
    if (!parentPath.empty()) {
      // Expanding comes after the insertion because an item without children cannot be expanded.
      // It may scroll the tree, so the latest top-level item is then brought back to the first
      // visible line.
      if (window && parent) SendMessageW(window, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
      if (window && topItem_)
        SendMessageW(window, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(topItem_));
    } else {
      topItem_ = item;
    }
    // emplace keeps the first entry: if a path is inserted twice, later children go under the
    // first item.
    items_.emplace(parentPath + u"/" + name, item);
  } catch (...) {
  }
}
