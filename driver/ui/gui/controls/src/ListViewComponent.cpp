/*
 * Drives a Windows list view whose rows are addressed by text keys, in a report or an icon layout.
 * Added rows are kept in rows_ as cells and shown as items whose lParam holds the key's number
 * from numbers_; lookups, updates, deletions and selection find items through that number.
 * updateText sets up columns and icon device contexts after the window exists. onCommand carries
 * the control's notifications to the owner and to registered handlers, and also applies a
 * selection that selectRow has left pending. rowCount_ serves as the index for the next item, so
 * additions and deletions adjust it.
 */
#include "ListViewComponent.h"

#include <algorithm>
#include <new>

#include "Command.h"
#include "ControlIdPool.h"
#include "Coordinator.h"
#include "DialogUnitScale.h"
#include "MakeShared.h"
#include "StringUtil.h"
#include "UserIdentity.h"
#include "VisualTheme.h"

namespace {

constexpr DWORD kReportBits = LVS_REPORT | LVS_NOSORTHEADER;
constexpr DWORD kIconBits = LVS_AUTOARRANGE;
constexpr DWORD kExtendedBits = LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER;
constexpr COLORREF kSelectedBackground = 0x00C8D0D4;

// Everything a list view shows is one line.
std::u16string oneLine(const std::u16string& text) { return ReplaceAll(text, u"\r\n", u""); }

// Major version 6 is Windows Vista, so this is true for Windows XP and earlier.
bool olderSystem() { return GetOsVersion().major < 6; }

}  // namespace

std::shared_ptr<ListViewComponent> ListViewComponent::create(const std::u16string& name, const ItemRect& rect,
                                                             HWND parent, std::weak_ptr<Coordinator> owner,
                                                             const std::shared_ptr<ControlIdPool>& pool,
                                                             MetaDataIF* textSource,
                                                             std::shared_ptr<LocalStorage> storage, int32_t viewMode,
                                                             std::vector<ListColumn> columns) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    const bool older = olderSystem();
    ItemRect styled = rect;
    // With LVS_SHAREIMAGELISTS the control does not destroy its image lists together with the
    // window; normalIcons_ and smallIcons_ supply them.
    styled.style |= static_cast<int32_t>(LVS_SINGLESEL | LVS_SHAREIMAGELISTS | (older ? 0u : LVS_SHOWSELALWAYS));
    // Widths are scaled once here; updateText hands them to the control unchanged.
    for (ListColumn& column : columns) column.width = ScaleDialogX(column.width);
    auto list = makeShared(new ListViewComponent(name, styled, id, parent, std::move(owner), pool, textSource, viewMode,
                                                 std::move(columns)));
    list->oldWindows_ = older;
    list->normalIcons_.setStorage(storage);
    list->smallIcons_.setStorage(std::move(storage));
    return list;
  } catch (const std::bad_alloc&) {
    // Running out of memory goes to the caller; other exceptions give a null pointer.
    throw;
  } catch (...) {
    return nullptr;
  }
}

ListViewComponent::ListViewComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                     std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                     MetaDataIF* textSource, int32_t viewMode, std::vector<ListColumn> columns)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource),
      wordings_(textSource),
      columns_(std::move(columns)),
      viewMode_(viewMode) {}

// Icons decides alone: a mode with both Icons and Details set gets the icon bits.
DWORD ListViewComponent::viewBits() const { return (viewMode_ & Icons) ? kIconBits : kReportBits; }

HWND ListViewComponent::createWindow() {
  const ItemRect& place = pixelRect();
  HWND window = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"SysListView32", u"", style() | 0x50830000 | viewBits(), place.x,
                                place.y, place.width, place.height, parentWindow(),
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(getControlId())), nullptr, nullptr);
  if (!window) return nullptr;
  const LRESULT extended = SendMessageW(window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  // A mask of 0 makes the message replace the whole extended style, so the present bits are read
  // first and merged in.
  SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(extended) | kExtendedBits);
  return window;
}

void ListViewComponent::updateText() {
  try {
    GuiComponent::updateText();
    HWND window = getHwnd();
    if (!window) return;
    SetExplorerTheme(window);
    // Zeros keep the stored layout and icon size; the call only applies the spacing now that there
    // is a window.
    setIconLayout(0, 0, 0, 0);
    // The loops that show cells run over the columns, so without at least one column no row would
    // appear. The unnamed one takes the full width.
    if (columns_.empty()) columns_.push_back({u"", pixelRect().width});
    for (size_t i = 0; i < columns_.size(); ++i) {
      // Cuts the header at an ordinary or full-width colon, so a wording such as "Size:" shows as
      // "Size".
      std::u16string header = TruncateAtAnyOf(wordings_.lookupInSection(getName(), columns_[i].name), u":\uFF1A");
      LVCOLUMNW column{};
      column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      column.fmt = LVCFMT_LEFT;
      column.cx = columns_[i].width;
      column.pszText = header.data();
      column.iSubItem = static_cast<int>(i);
      SendMessageW(window, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    // An icon list that already has a device context is skipped, so a repeated updateText does not
    // fetch another.
    for (IconImageList* icons : {&normalIcons_, &smallIcons_})
      if (!icons->hasDeviceContext()) icons->setDeviceContext(window, GetDC(window));
  } catch (...) {
  }
}

bool ListViewComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  bool handled = false;
  try {
    handled = GuiComponent::onCommand(window, message, wParam, lParam, result);
    if (message != WM_NOTIFY) {
      // A pending selection waits for a message other than WM_NOTIFY, because setting item states
      // makes the control send notifications of its own.
      applyPendingSelection();
      return handled;
    }
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Notifications already handled by the base class, sent by another control or arriving while
    // this one is disabled do not reach the code below.
    if (handled || !header || LOWORD(wParam) != getControlId() || !isEnabled()) return handled;
    const int32_t code = static_cast<int32_t>(header->code);
    if (header->code == LVN_GETINFOTIPW) {
      handled = onGetInfoTip(*reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
    } else if (header->code == LVN_ITEMCHANGED) {
      handled = onItemChanged(*reinterpret_cast<NMLISTVIEW*>(lParam));
    } else if (header->code == static_cast<UINT>(NM_CUSTOMDRAW) && oldWindows_) {
      result = onCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
      handled = true;
    }
    const auto handlers = notifyHandlers_.find(code);
    // Iterates over a copy, so a handler that registers another one for the same code cannot
    // invalidate the loop. The new one runs from the next notification on.
    if (handlers != notifyHandlers_.end())
      for (const auto& handler : std::vector<std::shared_ptr<CommandBinding>>(handlers->second))
        if (handler) handler->execute();
  } catch (...) {
  }
  return handled;
}

bool ListViewComponent::onItemChanged(const NMLISTVIEW& change) {
  try {
    auto owner = ownerCoordinator();
    // Only the step from unselected to selected counts. When the selection moves from row 1 to row
    // 2, the change for row 1 is dropped and the owner hears of row 2 once.
    if (!owner || !(change.uChanged & LVIF_STATE) || !(change.uNewState & LVIS_SELECTED) ||
        (change.uOldState & LVIS_SELECTED))
      return false;
    SendMessageW(getHwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(change.iItem), TRUE);
    owner->onNotify(0, nullptr);
    return true;
  } catch (...) {
    return false;
  }
}

bool ListViewComponent::onGetInfoTip(NMLVGETINFOTIPW& tip) {
  try {
    // The tip text is rewrapped only in icon mode; otherwise it stays as the control filled it,
    // and the notification still counts as handled.
    if (!tip.pszText || tip.cchTextMax <= 0 || !tip.pszText[0] || !(viewMode_ & Icons)) return true;
    RECT bounds{};
    // The message reads the wanted rectangle kind from left on entry and overwrites it with the
    // result. Item 0 stands for the width of all items.
    bounds.left = LVIR_BOUNDS;
    SendMessageW(getHwnd(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds));
    const std::u16string wrapped = WrapText(tip.pszText, bounds.right - bounds.left, getHwnd());
    // Leaves room for the terminator: a buffer of 80 characters takes at most 79 of text.
    const size_t count = std::min<size_t>(wrapped.size(), static_cast<size_t>(tip.cchTextMax) - 1);
    std::copy_n(wrapped.begin(), count, tip.pszText);
    tip.pszText[count] = u'\0';
  } catch (...) {
  }
  return true;
}

LRESULT ListViewComponent::onCustomDraw(const NMLVCUSTOMDRAW& draw) {
  try {
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
      // A dialog procedure hands back notification results through DWLP_MSGRESULT, so the value is
      // stored in the parent too. Without CDRF_NOTIFYITEMDRAW the control would not send the
      // per-item stage handled below.
      SetWindowLongPtrW(parentWindow(), DWLP_MSGRESULT, CDRF_NOTIFYITEMDRAW);
      return CDRF_NOTIFYITEMDRAW;
    }
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      const LRESULT selected = SendMessageW(getHwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
      if (selected >= 0 && static_cast<DWORD_PTR>(selected) == draw.nmcd.dwItemSpec) {
        // The control reads the colours back from this structure, so they have to be written into
        // the notification itself.
        auto& colours = const_cast<NMLVCUSTOMDRAW&>(draw);
        colours.clrText = 0;
        colours.clrTextBk = kSelectedBackground;
      }
    }
  } catch (...) {
  }
  return CDRF_DODEFAULT;
}

void ListViewComponent::clearRows() {
  try {
    if (getHwnd()) SendMessageW(getHwnd(), LVM_DELETEALLITEMS, 0, 0);
    rows_.clear();
    // Numbers may start again only after the items carrying the old ones are gone. The duplicate
    // flag is cleared as well, so itemsOf can stop at its first hit again.
    numbers_.reset();
    rowCount_ = 0;
    keyShownTwice_ = false;
  } catch (...) {
  }
}

// Each cell is looked up in the section named after its column. Cells beyond the last column are
// returned unchanged.
std::vector<std::u16string> ListViewComponent::formatted(const std::vector<std::u16string>& cells) {
  std::vector<std::u16string> texts = cells;
  for (size_t i = 0; i < std::min(columns_.size(), texts.size()); ++i)
    texts[i] = wordings_.lookupInSection(columns_[i].name, cells[i]);
  return texts;
}

void ListViewComponent::addFormattedRow(const std::u16string& key, const std::vector<std::u16string>& cells) {
  try {
    // The raw cells are stored first. addRow then finds the key and does not store the formatted
    // texts, so getRowCells returns the raw values.
    rows_.append({key, cells});
    addRow(key, formatted(cells));
  } catch (...) {
  }
}

void ListViewComponent::addNamedItem(const std::u16string& name) {
  try {
    std::vector<std::u16string> keys;
    std::vector<std::u16string> texts;
    // Runs at least once, so an item without columns still gets its name; index 0 does not touch
    // columns_.
    for (size_t i = 0; i < std::max<size_t>(columns_.size(), 1); ++i) {
      // For the name "tray" and a second column "size" the keys are "tray" and "tray_size".
      keys.push_back(i == 0 ? name : name + u"_" + columns_[i].name);
      texts.push_back(wordings_.lookupInSection(getName(), keys.back()));
    }
    rows_.append({name, keys});
    addRow(name, texts);
  } catch (...) {
  }
}

void ListViewComponent::addRow(const std::u16string& key, const std::vector<std::u16string>& texts) {
  try {
    // Callers that stored the row beforehand keep their version; for a direct call the shown texts
    // become the cells.
    if (!rows_.find(key)) rows_.append({key, texts});
    // Has to come before the insertion, because afterwards the new item itself would be found. The
    // flag stays set until clearRows, even if one of the duplicates is deleted.
    if (!keyShownTwice_ && !itemsOf(key).empty()) keyShownTwice_ = true;
    const int32_t number = numbers_.numberOf(key);
    const bool disabled = !isEnabled();
    const int32_t icon = normalIcons_.addImage(getName(), key, disabled);
    const int32_t smallIcon = smallIcons_.addImage(getName(), key + u"_s", disabled);
    HWND window = getHwnd();
    if (window) {
      // An image list is attached on the first icon that loads; -1 means there is no image for
      // this key.
      if (icon != -1 && !SendMessageW(window, LVM_GETIMAGELIST, LVSIL_NORMAL, 0))
        SendMessageW(window, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(normalIcons_.handle()));
      if (smallIcon != -1 && !SendMessageW(window, LVM_GETIMAGELIST, LVSIL_SMALL, 0))
        SendMessageW(window, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallIcons_.handle()));
      // Takes the icon belonging to the view mode and falls back to the other index: in report
      // mode a small icon of -1 and a normal icon of 3 give 3.
      const int32_t image =
          (viewMode_ & Icons) ? (icon != -1 ? icon : smallIcon) : (smallIcon != -1 ? smallIcon : icon);
      for (size_t i = 0; i < std::min(columns_.size(), texts.size()); ++i) {
        std::u16string text = oneLine(texts[i]);
        LVITEMW item{};
        // Inserting at rowCount_ puts the row at the end as long as the count matches the items in
        // the control.
        item.iItem = rowCount_;
        item.iSubItem = static_cast<int>(i);
        item.pszText = text.data();
        // Column 0 creates the item and carries the key's number and image. The other columns are
        // subitems, which can be set only once the item exists.
        if (i == 0) {
          item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
          item.iImage = image;
          item.lParam = number;
          SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        } else {
          item.mask = LVIF_TEXT;
          SendMessageW(window, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
      }
    }
    ++rowCount_;
  } catch (...) {
  }
}

// Returns the positions in ascending order. The search begins after the index passed in, so
// feeding back each hit finds the next: for matches at 1 and 4, at runs through -1, 1 and 4 and
// then turns negative, provided keyShownTwice_ is set.
std::vector<int32_t> ListViewComponent::itemsOf(const std::u16string& key) {
  std::vector<int32_t> positions;
  if (!getHwnd()) return positions;
  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = numbers_.numberOf(key);
  // Without a key shown twice the first item is the only one.
  for (LRESULT at = -1;
       (positions.empty() || keyShownTwice_) &&
       (at = SendMessageW(getHwnd(), LVM_FINDITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&find))) >= 0;)
    positions.push_back(static_cast<int32_t>(at));
  return positions;
}

void ListViewComponent::deleteRow(const std::u16string& key) {
  try {
    std::vector<int32_t> positions = itemsOf(key);
    // Deletes from the back, since removing an item shifts those behind it. With positions 1 and
    // 4, removing 1 first would move the other to 3.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
      SendMessageW(getHwnd(), LVM_DELETEITEM, static_cast<WPARAM>(*it), 0);
      --rowCount_;
    }
    rows_.erase(key);
  } catch (...) {
  }
}

void ListViewComponent::deleteLastRow() {
  try {
    if (rows_.empty()) return;
    rows_.eraseLast();
    // Decrementing first turns the count into the index of the last item: 5 items give index 4.
    --rowCount_;
    if (getHwnd()) SendMessageW(getHwnd(), LVM_DELETEITEM, static_cast<WPARAM>(rowCount_), 0);
  } catch (...) {
  }
}

// Only remembers the key, so it may be called before the row is added; onCommand applies it later.
// A second call before then replaces the first, and an empty key selects nothing.
void ListViewComponent::selectRow(const std::u16string& key) { pendingSelection_ = key; }

void ListViewComponent::setItemState(int32_t index, bool selected) {
  LVITEMW item{};
  item.mask = LVIF_STATE;
  item.iItem = index;
  // The mask limits the change to selection and focus, which are set or cleared together; other
  // state bits stay as they are.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  SendMessageW(getHwnd(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (selected) SendMessageW(getHwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), TRUE);
}

void ListViewComponent::applyPendingSelection() {
  if (pendingSelection_.empty() || !getHwnd()) return;
  const int32_t number = numbers_.numberOf(pendingSelection_);
  // Cleared before any state is set, because the resulting notifications can lead back into
  // onCommand and the selection would be applied again.
  pendingSelection_.clear();
  bool matched = false;
  for (int32_t i = 0; i < rowCount_; ++i) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    if (!SendMessageW(getHwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) continue;
    const bool selected = item.lParam == number;
    // Items that do not match are deselected explicitly, so no earlier selection survives.
    setItemState(i, selected);
    matched = matched || selected;
  }
  // A key that is not on show falls back to the first item.
  if (!matched) setItemState(0, true);
}

std::u16string ListViewComponent::getSelectedKey() {
  try {
    if (!getHwnd()) return {};
    const LRESULT index = SendMessageW(getHwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (index < 0) return {};
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = static_cast<int>(index);
    if (!SendMessageW(getHwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return {};
    // The item holds just the number; numbers_ translates it back to the key used when the row was
    // added.
    return numbers_.keyOf(static_cast<int32_t>(item.lParam));
  } catch (...) {
    return {};
  }
}

void ListViewComponent::setWindowStyle(DWORD remove, DWORD add) {
  const LONG_PTR current = GetWindowLongPtrW(getHwnd(), GWL_STYLE);
  // Bits are removed before others are added, so a bit in both sets ends up set.
  SetWindowLongPtrW(getHwnd(), GWL_STYLE, (current & ~static_cast<LONG_PTR>(remove)) | static_cast<LONG_PTR>(add));
}

void ListViewComponent::setViewMode(int32_t mode) {
  try {
    // Nothing changes if the requested mode shares its Details or Icons bit with the present one,
    // or if the present mode is marked Fixed.
    if ((mode & viewMode_ & (Details | Icons)) || (viewMode_ & Fixed)) return;
    viewMode_ = mode;
    if (!getHwnd()) return;
    if (mode & Details)
      setWindowStyle(kIconBits, kReportBits);
    else if (mode & Icons)
      setWindowStyle(kReportBits, kIconBits);
  } catch (...) {
  }
}

// Extra texts without a column are dropped; columns without a text keep what they show.
void ListViewComponent::showTexts(int32_t index, const std::vector<std::u16string>& texts) {
  for (size_t i = 0; i < std::min(columns_.size(), texts.size()); ++i) {
    std::u16string text = oneLine(texts[i]);
    LVITEMW item{};
    item.iSubItem = static_cast<int>(i);
    item.pszText = text.data();
    SendMessageW(getHwnd(), LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
}

void ListViewComponent::updateFormattedRow(const std::u16string& key, const std::vector<std::u16string>& cells) {
  try {
    ListRow* row = rows_.find(key);
    if (!row) return;
    // The store keeps the raw cells while the items get the formatted texts, as in
    // addFormattedRow.
    row->cells = cells;
    const std::vector<std::u16string> texts = formatted(cells);
    for (int32_t index : itemsOf(key)) showTexts(index, texts);
  } catch (...) {
  }
}

void ListViewComponent::updateRow(const std::u16string& key, const std::vector<std::u16string>& texts) {
  try {
    if (ListRow* row = rows_.find(key)) row->cells = texts;
    // Items showing the key are updated even when no stored row was found.
    for (int32_t index : itemsOf(key)) showTexts(index, texts);
  } catch (...) {
  }
}

std::vector<std::u16string> ListViewComponent::getRowCells(const std::u16string& key) {
  try {
    return rows_.cellsOf(key);
  } catch (...) {
    return {};
  }
}

void ListViewComponent::fitColumns() {
  try {
    if (!getHwnd() || !(viewMode_ & Details)) return;
    // LVSCW_AUTOSIZE_USEHEADER fits a column to its contents and header, and lets the last column
    // fill the remaining width. Going from left to right, the last one sees the final widths of
    // the others.
    for (size_t i = 0; i < columns_.size(); ++i)
      SendMessageW(getHwnd(), LVM_SETCOLUMNWIDTH, i, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
  } catch (...) {
  }
}

// A zero in either value of a pair leaves that pair as it was, so size and grid can be set
// separately. The spacing is sent only when there is a window and a grid is known.
void ListViewComponent::setIconLayout(int32_t iconWidth, int32_t iconHeight, int32_t iconColumns, int32_t iconRows) {
  try {
    if (iconWidth != 0 && iconHeight != 0)
      normalIcons_.setImageSize(std::min(ScaleDialogX(iconWidth), ScaleDialogY(iconWidth)),
                                std::min(ScaleDialogX(iconHeight), ScaleDialogY(iconHeight)));
    if (iconColumns != 0 && iconRows != 0) {
      iconColumns_ = iconColumns;
      iconRows_ = iconRows;
    }
    if (!getHwnd() || iconColumns_ == 0 || iconRows_ == 0) return;
    const uint32_t width = static_cast<uint32_t>(pixelRect().width);
    const uint32_t height = static_cast<uint32_t>(pixelRect().height);
    const uint32_t margin = (style() & LVS_ALIGNLEFT) ? 2u : 22u;
    // Splits the width left after the margin. With a width of 422, the margin of 22 and 4 columns,
    // each icon gets 100; a remainder is cut off by the integer division.
    const uint32_t cx = (width - margin) / static_cast<uint32_t>(iconColumns_);
    // A single row takes the full height. Otherwise a height of 302 with 3 rows gives (302 - 2) /
    // 3 = 100.
    const uint32_t cy = iconRows_ == 1 ? height : (height - 2) / static_cast<uint32_t>(iconRows_);
    SendMessageW(getHwnd(), LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy));
  } catch (...) {
  }
}

// Checks the first column's texts as shown in the control: an empty, reserved or repeated one
// fails. The comparison is exact, so names differing only in case count as different. Without a
// window the result is true, after an exception false.
bool ListViewComponent::validateNames() {
  try {
    if (!getHwnd()) return true;
    std::vector<std::u16string> seen;
    const LRESULT count = SendMessageW(getHwnd(), LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char16_t buffer[512] = {};
      LVITEMW item{};
      item.iSubItem = 0;
      item.pszText = buffer;
      // The size includes the terminator, so names are compared by their first 511 characters at
      // most.
      item.cchTextMax = 512;
      SendMessageW(getHwnd(), LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      const std::u16string text = buffer;
      if (text.empty() || std::count(reservedNames_.begin(), reservedNames_.end(), text) ||
          std::count(seen.begin(), seen.end(), text))
        return false;
      seen.push_back(text);
    }
    return true;
  } catch (...) {
    return false;
  }
}

void ListViewComponent::addNotifyHandler(int32_t code, std::shared_ptr<CommandBinding> handler) {
  try {
    // Handlers for the same code are kept side by side and run in the order they were added.
    notifyHandlers_[code].push_back(std::move(handler));
  } catch (...) {
  }
}
