/*
 * Shows a row of tabs and lets callers address them by key instead of by position. keys_ maps each
 * position in the Windows tab control to its key; addTab fills it, and selectTab and
 * getSelectedKey translate through it. When the user changes tabs, onCommand picks out the
 * notification and the owner is told, without the key, which it can ask for with getSelectedKey.
 */
#include "TabComponent.h"

#include <new>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "MakeShared.h"
#include "commctrl.h"

std::shared_ptr<TabComponent> TabComponent::create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                   std::weak_ptr<Coordinator> owner,
                                                   const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    return makeShared(new TabComponent(name, rect, id, parent, std::move(owner), pool, textSource));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

HWND TabComponent::createWindow() {
  return makeWindow(WS_EX_NOPARENTNOTIFY, u"SysTabControl32", u"", style() | WS_CHILD | WS_VISIBLE | WS_TABSTOP);
}

bool TabComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (GuiComponent::onCommand(window, message, wParam, lParam, result)) return true;
  try {
    // WM_NOTIFY reaches the parent for all its controls, so the id picks out this one. A disabled
    // tab control reports nothing.
    if (message != WM_NOTIFY || LOWORD(wParam) != getControlId() || !isEnabled() || !lParam) return false;
    if (reinterpret_cast<const NMHDR*>(lParam)->code != TCN_SELCHANGE) return false;
    onSelectionChanged();
    return true;
  } catch (...) {
    return false;
  }
}

void TabComponent::onSelectionChanged() {
  if (std::shared_ptr<Coordinator> owner = ownerCoordinator()) owner->onNotify(0, nullptr);
}

void TabComponent::addTab(const std::u16string& key, const std::u16string& caption) {
  // Tabs are only appended, so the number of keys is the position of the new tab. The key is
  // recorded even when there is no window to insert a tab into.
  const int32_t index = static_cast<int32_t>(keys_.size());
  if (HWND window = getHwnd()) {
    // TCITEMW takes a pointer to writable text, hence the local copy.
    std::u16string text = caption;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(window, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  keys_[index] = key;
}

void TabComponent::addTabByKey(const std::u16string& key) { addTab(key, captions_.lookupInSection(getName(), key)); }

void TabComponent::selectTab(const std::u16string& key) {
  // An unknown key selects the first tab, as index then stays 0.
  int32_t index = 0;
  for (const auto& [at, tabKey] : keys_)
    if (tabKey == key) {
      index = at;
      break;
    }
  // Windows sends no TCN_SELCHANGE for a selection made by this message, so the owner is not
  // notified.
  if (HWND window = getHwnd()) SendMessageW(window, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::u16string TabComponent::getSelectedKey() {
  HWND window = getHwnd();
  if (!window) return {};
  // The control answers -1 when no tab is selected; no key is stored there, so the result is
  // empty.
  const auto found = keys_.find(static_cast<int32_t>(SendMessageW(window, TCM_GETCURSEL, 0, 0)));
  return found == keys_.end() ? std::u16string() : found->second;
}
