/*
 * Wraps a Windows list box whose lines are addressed by text keys instead of positions. Inserting
 * a line stores the number that numbers_ gives its key as item data; selecting and reading go
 * through the same number, so items and numbers have to be reset together. Selection changes reach
 * the owning coordinator as onNotify. The horizontal scroll width grows with the widest inserted
 * line unless it has been fixed.
 */
#include "ListBoxComponent.h"

#include <new>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "DialogUnitScale.h"
#include "ItemSelection.h"
#include "MakeShared.h"
#include "StringUtil.h"

std::shared_ptr<ListBoxComponent> ListBoxComponent::create(const std::u16string& name, const ItemRect& rect,
                                                           HWND parent, std::weak_ptr<Coordinator> owner,
                                                           const std::shared_ptr<ControlIdPool>& pool,
                                                           MetaDataIF* textSource) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    return makeShared(new ListBoxComponent(name, rect, id, parent, std::move(owner), pool, textSource));
  } catch (const std::bad_alloc&) {
    // Running out of memory is passed on to the caller; other failures turn into a null pointer.
    throw;
  } catch (...) {
    return nullptr;
  }
}

ListBoxComponent::ListBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                   std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                   MetaDataIF* textSource)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource),
      wordings_(textSource) {}

HWND ListBoxComponent::createWindow() {
  const ItemRect& place = pixelRect();
  return CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, u"ListBox", u"", style() | 0x503301C1, place.x,
                         place.y, place.width, place.height, parentWindow(),
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(getControlId())), nullptr, nullptr);
}

void ListBoxComponent::onCommandNotification(int32_t code) {
  if (code != LBN_SELCHANGE) return;
  if (auto owner = ownerCoordinator()) owner->onNotify(0, nullptr);
}

void ListBoxComponent::resetItems() {
  try {
    if (getHwnd()) SendMessageW(getHwnd(), LB_RESETCONTENT, 0, 0);
    // Numbering restarts only because the old items, which carry the old numbers, are deleted just
    // before.
    numbers_.reset();
    resetHorizontalExtent();
  } catch (...) {
  }
}

void ListBoxComponent::insertItem(const std::u16string& option, const std::u16string& text) {
  try {
    if (!getHwnd()) return;
    // Two blanks per indent level, so level 2 puts four blanks before the text.
    const std::u16string line = std::u16string(static_cast<size_t>(indentLevel_) * 2, u' ') + text;
    const LRESULT index = SendMessageW(getHwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // LB_ADDSTRING reports errors as negative values; there is no item to attach a number to then.
    if (index < 0) return;
    fitHorizontalExtent(line);
    // Uses the index the control returned, since a sorted list box may not put the line at the
    // end.
    SendMessageW(getHwnd(), LB_SETITEMDATA, static_cast<WPARAM>(index), numbers_.numberOf(option));
  } catch (...) {
  }
}

void ListBoxComponent::insertWordedItem(const std::u16string& option) {
  insertItem(option, wordings_.lookupInSection(getName(), option));
}

void ListBoxComponent::insertLines(const std::u16string& prefix, const std::u16string& text,
                                   const std::u16string& separator) {
  try {
    // The pieces share one key and therefore one number: with prefix "a" they all answer to "a0".
    // Passing that key to selectItem lands on the last piece.
    for (const std::u16string& piece : SplitString(text, separator, true)) insertItem(prefix + u"0", piece);
  } catch (...) {
  }
}

void ListBoxComponent::selectItem(const std::u16string& option) {
  try {
    if (!getHwnd()) return;
    if (option.empty()) return ItemSelection::selectFirst(getHwnd(), ItemSelection::kListBox);
    // While numbers remain, an unknown option is given a new one that no item carries, so the
    // selection falls back to the first item.
    ItemSelection::selectNumber(getHwnd(), ItemSelection::kListBox, numbers_.numberOf(option), true);
  } catch (...) {
  }
}

std::u16string ListBoxComponent::selectedItem() {
  try {
    int32_t number = 0;
    if (!getHwnd() || !ItemSelection::selectedNumber(getHwnd(), ItemSelection::kListBox, number)) return {};
    return numbers_.keyOf(number);
  } catch (...) {
    return {};
  }
}

void ListBoxComponent::selectNextItem() {
  try {
    auto owner = ownerCoordinator();
    if (!owner || !isEnabled()) return;
    ItemSelection::selectNext(getHwnd(), ItemSelection::kListBox);
    setFocus();
    // A list box sends no LBN_SELCHANGE when its selection is set by message, so the owner has to
    // be told here.
    owner->onNotify(0, nullptr);
  } catch (...) {
  }
}

void ListBoxComponent::setTabStops(const std::vector<int32_t>& stops) {
  try {
    tabStops_ = stops;
    if (getHwnd())
      SendMessageW(getHwnd(), LB_SETTABSTOPS, static_cast<WPARAM>(tabStops_.size()),
                   reinterpret_cast<LPARAM>(tabStops_.data()));
  } catch (...) {
  }
}

// The width is remembered even without a window. Once fix has been passed as true, inserted lines
// and resets leave the width alone.
void ListBoxComponent::setHorizontalExtent(int32_t width, bool fix) {
  if (getHwnd()) SendMessageW(getHwnd(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0);
  horizontalExtent_ = width;
  if (fix) extentFixed_ = true;
}

void ListBoxComponent::fitHorizontalExtent(const std::u16string& text) {
  try {
    if (extentFixed_) return;
    const int32_t width = lineWidth(text);
    // The extent only grows here: after a line of 100, one of 120 widens it and one of 80 changes
    // nothing.
    if (horizontalExtent_ < width) setHorizontalExtent(width, false);
  } catch (...) {
  }
}

void ListBoxComponent::resetHorizontalExtent() {
  if (!extentFixed_) setHorizontalExtent(0, false);
}

// Plain lines by the text's extent + 4; with tab stops by the tabbed extent
// in the list box's font + 50.
int32_t ListBoxComponent::lineWidth(const std::u16string& text) {
  if (tabStops_.empty()) return GetTextWidth(text, getHwnd(), false).width + 4;
  HDC dc = GetDC(getHwnd());
  // A width of 0 does not widen the extent, so failing to get a device context costs only the
  // fitting of this line.
  if (!dc) return 0;
  // A fresh device context does not have the control's font selected; measuring without this would
  // use the wrong character widths.
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(getHwnd(), WM_GETFONT, 0, 0)));
  const DWORD extent = GetTabbedTextExtentW(dc, text.c_str(), static_cast<int>(text.size()),
                                            static_cast<int>(tabStops_.size()), tabStops_.data());
  SelectObject(dc, previous);
  ReleaseDC(getHwnd(), dc);
  // The low word of the result is the width, the high word the height.
  return static_cast<int32_t>(LOWORD(extent)) + 50;
}
