/*
 * Runs a ComboBoxEx32 control and ties its list entries to option keys by number. insertItem takes
 * the option's number from numbers_, stores it as the entry's item data and keeps the displayed
 * text in shownTexts_; selectItem and selectedItem go through the same numbers. updateText
 * subclasses the outer control and its inner combo box once, after which WM_GETTEXT sent to either
 * is answered from the selection. The shared window procedure finds its object through
 * GWLP_USERDATA, so the destructor has to detach both windows before the object goes.
 */
#include "ComboBoxComponent.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "ItemSelection.h"
#include "MakeShared.h"
#include "win/comctl.h"

namespace {

// Overwrites the result for each window and returns TRUE to go on, so the last child enumerated is
// the one left in *last.
BOOL CALLBACK rememberLastChild(HWND child, LPARAM last) {
  *reinterpret_cast<HWND*>(last) = child;
  return TRUE;
}

}  // namespace

std::shared_ptr<ComboBoxComponent> ComboBoxComponent::create(const std::u16string& name, const ItemRect& rect,
                                                             HWND parent, std::weak_ptr<Coordinator> owner,
                                                             const std::shared_ptr<ControlIdPool>& pool,
                                                             MetaDataIF* textSource,
                                                             std::shared_ptr<LocalStorage> storage) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    auto box = makeShared(new ComboBoxComponent(name, rect, id, parent, std::move(owner), pool, textSource));
    // The storage is handed over after construction because the constructor takes no storage
    // argument.
    box->icons_.setStorage(std::move(storage));
    return box;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

ComboBoxComponent::ComboBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                     std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                     MetaDataIF* textSource)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource),
      wordings_(textSource) {}

ComboBoxComponent::~ComboBoxComponent() {
  try {
    // The windows may have been destroyed before this object, hence IsWindow. The old procedure
    // goes back before the user data is cleared, because comboWindowProc answers 0 to everything
    // once it finds no object.
    if (innerCombo_ && innerProc_ && IsWindow(innerCombo_)) {
      SetWindowLongPtrW(innerCombo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(innerProc_));
      SetWindowLongPtrW(innerCombo_, GWLP_USERDATA, 0);
    }
    if (getHwnd() && outerProc_ && IsWindow(getHwnd())) {
      SetWindowLongPtrW(getHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(outerProc_));
      SetWindowLongPtrW(getHwnd(), GWLP_USERDATA, 0);
    }
  } catch (...) {
  }
}

HWND ComboBoxComponent::createWindow() {
  const ItemRect& place = pixelRect();
  // For a combo box the creation height includes the dropped-down list, so it is a fixed 512 and
  // not the height of the item's rectangle.
  return CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"ComboBoxEx32", u"", style() | 0x50830003, place.x, place.y,
                         place.width, 512, parentWindow(),
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(getControlId())), nullptr, nullptr);
}

void ComboBoxComponent::onCommandNotification(int32_t code) {
  if (code != CBN_SELCHANGE) return;
  if (auto owner = ownerCoordinator()) owner->onNotify(0, nullptr);
}

void ComboBoxComponent::updateText() {
  try {
    GuiComponent::updateText();
    // innerCombo_ doubles as the "already subclassed" mark. If no child window was found it stays
    // null, and the next updateText tries again.
    if (!innerCombo_ && getHwnd()) subclass();
  } catch (...) {
  }
}

void ComboBoxComponent::subclass() {
  HWND last = nullptr;
  EnumChildWindows(getHwnd(), rememberLastChild, reinterpret_cast<LPARAM>(&last));
  if (!last) return;
  innerCombo_ = last;
  SetWindowLongPtrW(innerCombo_, GWL_STYLE, GetWindowLongPtrW(innerCombo_, GWL_STYLE) | CBS_HASSTRINGS);
  if (!icons_.hasDeviceContext()) icons_.setDeviceContext(innerCombo_, GetDC(innerCombo_));
  for (HWND window : {getHwnd(), innerCombo_}) {
    // The object pointer must be in place before the procedure is swapped, or the first message to
    // arrive would find null and be answered with 0.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The call returns the procedure it replaces. Each window's own is kept, since comboWindowProc
    // forwards to it and the destructor puts it back.
    const LONG_PTR previous =
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboBoxComponent::comboWindowProc));
    (window == innerCombo_ ? innerProc_ : outerProc_) = reinterpret_cast<WNDPROC>(previous);
  }
}

LRESULT CALLBACK ComboBoxComponent::comboWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    auto* box = reinterpret_cast<ComboBoxComponent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!box) throw std::runtime_error("obj is NULL.");
    // One procedure serves both windows, so the handle decides which saved procedure gets the
    // message.
    WNDPROC previous = window == box->getHwnd() ? box->outerProc_ : box->innerProc_;
    const LRESULT answer = previous ? CallWindowProcW(previous, window, message, wParam, lParam) : 0;
    // The saved procedure has run by now even for WM_GETTEXT; answerText then overwrites the
    // buffer, and its count replaces the earlier answer.
    return message == WM_GETTEXT ? box->answerText(wParam, lParam) : answer;
  } catch (...) {
    return 0;
  }
}

// What the selection shows, by the WM_GETTEXT contract; a buffer of no
// characters gets nothing.
LRESULT ComboBoxComponent::answerText(WPARAM capacity, LPARAM buffer) {
  auto* out = reinterpret_cast<char16_t*>(buffer);
  if (!out || capacity == 0) return 0;
  const std::u16string option = selectedItem();
  // An empty option means that nothing is selected, so no number is looked up for it. The text
  // comes from shownTexts_ if the number is there, else from wordings_, and if that is empty too
  // the option key itself is shown.
  const auto shown = option.empty() ? shownTexts_.end() : shownTexts_.find(numbers_.numberOf(option));
  std::u16string text = shown != shownTexts_.end() ? shown->second : wordings_.lookupInSection(getName(), option);
  if (text.empty()) text = option;
  // One place is kept for the terminator: with a capacity of 5, "Letter" is cut to "Lett" and 4 is
  // returned. The test for 0 above keeps capacity - 1 from wrapping round.
  const size_t count = std::min<size_t>(text.size(), capacity - 1);
  std::copy_n(text.begin(), count, out);
  out[count] = u'\0';
  return static_cast<LRESULT>(count);
}

bool ComboBoxComponent::setFocus() {
  // The focus belongs to the inner combo box, which is known only after updateText has subclassed
  // it; until then, and while disabled, the answer is false.
  if (!innerCombo_ || !isEnabled()) return false;
  SetFocus(innerCombo_);
  return true;
}

std::u16string ComboBoxComponent::nameOfWindow(HWND window) {
  // The null test comes first because both handles may still be null, and a null window would then
  // match them.
  return window && (window == getHwnd() || window == innerCombo_) ? getName() : u"";
}

void ComboBoxComponent::resetItems() {
  if (getHwnd()) SendMessageW(getHwnd(), CB_RESETCONTENT, 0, 0);
  // The numbers, the texts and the list entries are dropped together, since the item data of an
  // entry only has meaning through numbers_.
  numbers_.reset();
  shownTexts_.clear();
}

void ComboBoxComponent::insertItem(const std::u16string& option, const std::u16string& text) {
  try {
    if (!getHwnd()) return;
    const int32_t number = numbers_.numberOf(option);
    const int32_t image = icons_.addImage(getName(), option, !isEnabled());
    // The image list is attached along with the first entry that has an image; later entries find
    // it already set.
    if (image != -1 && !SendMessageW(getHwnd(), CBEM_GETIMAGELIST, 0, 0))
      SendMessageW(getHwnd(), CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(icons_.handle()));
    COMBOBOXEXITEMW item{};
    // An image of -1 means there is none, so the image bits stay out of the mask and the -1
    // written to iImage below is ignored.
    item.mask = image == -1 ? CBEIF_TEXT : CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    // The number is used twice: here as the position asked for, and below as item data at the
    // index the control really gave. If the insert fails, neither the item data nor shownTexts_ is
    // written.
    item.iItem = number;
    item.pszText = const_cast<char16_t*>(text.c_str());
    item.iImage = item.iSelectedImage = image;
    const LRESULT index = SendMessageW(getHwnd(), CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (index < 0) return;
    SendMessageW(getHwnd(), CB_SETITEMDATA, static_cast<WPARAM>(index), number);
    shownTexts_[number] = text;
  } catch (...) {
  }
}

void ComboBoxComponent::insertWordedItem(const std::u16string& option) {
  insertItem(option, wordings_.lookupInSection(getName(), option));
}

void ComboBoxComponent::selectItem(const std::u16string& option) {
  try {
    if (!getHwnd()) return;
    if (option.empty()) return ItemSelection::selectFirst(getHwnd(), ItemSelection::kComboBox);
    ItemSelection::selectNumber(getHwnd(), ItemSelection::kComboBox, numbers_.numberOf(option), false);
  } catch (...) {
  }
}

std::u16string ComboBoxComponent::selectedItem() {
  try {
    int32_t number = 0;
    // No window, no selection and an exception all give the empty string, which answerText takes
    // as nothing selected.
    if (!getHwnd() || !ItemSelection::selectedNumber(getHwnd(), ItemSelection::kComboBox, number)) return {};
    return numbers_.keyOf(number);
  } catch (...) {
    return {};
  }
}

void ComboBoxComponent::selectNextItem() {
  try {
    auto owner = ownerCoordinator();
    if (!owner || !isEnabled()) return;
    ItemSelection::selectNext(getHwnd(), ItemSelection::kComboBox);
    setFocus();
    // Windows sends CBN_SELCHANGE when the user picks an entry, not when a program sets the
    // selection, so the owner is told here directly.
    owner->onNotify(0, nullptr);
  } catch (...) {
  }
}
