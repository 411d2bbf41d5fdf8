/*
 * Pairs an edit box with a second one in which the same text has to be typed again. The object is
 * itself the first box and passes state changes, rules and moves on to confirmation_ as well,
 * while clear empties the second box alone. validate compares the two texts before either box
 * checks its own rules. Objects have to come from create, which fills confirmation_; most methods
 * use it without a test.
 */
#include "ConfirmationEditBoxComponent.h"

#include <algorithm>
#include <new>

#include "ControlIdPool.h"
#include "MakeShared.h"

std::shared_ptr<ConfirmationEditBoxComponent> ConfirmationEditBoxComponent::create(
    const std::u16string& name, const ItemRect& rect, const ItemRect& confirmationRect, HWND parent,
    std::weak_ptr<Coordinator> owner, const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource, bool mask) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    // owner is copied and not moved, because the second box below needs it too.
    auto pair = makeShared(new ConfirmationEditBoxComponent(name, rect, id, parent, owner, pool, textSource, mask));
    pair->confirmation_ =
        EditBoxComponent::create(name + u"_confirmation", confirmationRect, parent, owner, pool, textSource, mask);
    // Half a pair is not handed out: show, hide, validate and others would go through a null
    // pointer.
    if (!pair->confirmation_) return nullptr;
    return pair;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

ConfirmationEditBoxComponent::~ConfirmationEditBoxComponent() {
  confirmation_.reset();  // empties confirmation_ before the box ends
}

bool ConfirmationEditBoxComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  try {
    if (EditBoxComponent::onCommand(window, message, wParam, lParam, result)) return true;
    // The second box sees a message only if the first did not handle it. The test covers messages
    // that arrive before create has set confirmation_ or after the destructor has emptied it.
    return confirmation_ && confirmation_->onCommand(window, message, wParam, lParam, result);
  } catch (...) {
    return false;
  }
}

void ConfirmationEditBoxComponent::updateText() {
  try {
    EditBoxComponent::updateText();
    confirmation_->updateText();
    if (!label_) return;
    label_->updateText();
    // Puts the second box right behind its label in the window order, which is also the tab order
    // in a dialog. The flags make the zero position and size count for nothing.
    if (confirmation_->getHwnd() && label_->getHwnd())
      SetWindowPos(confirmation_->getHwnd(), label_->getHwnd(), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  } catch (...) {
  }
}

void ConfirmationEditBoxComponent::show() {
  EditBoxComponent::show();
  confirmation_->show();
}

void ConfirmationEditBoxComponent::hide() {
  EditBoxComponent::hide();
  confirmation_->hide();
}

void ConfirmationEditBoxComponent::setHidden() {
  EditBoxComponent::setHidden();
  confirmation_->setHidden();
}

void ConfirmationEditBoxComponent::setEnabled() {
  EditBoxComponent::setEnabled();
  confirmation_->setEnabled();
}

void ConfirmationEditBoxComponent::setDisabled() {
  EditBoxComponent::setDisabled();
  confirmation_->setDisabled();
}

void ConfirmationEditBoxComponent::clear() {
  try {
    confirmation_->setText(u"");
  } catch (...) {
  }
}

void ConfirmationEditBoxComponent::moveBy(int32_t dx, int32_t dy) {
  EditBoxComponent::moveBy(dx, dy);
  confirmation_->moveBy(dx, dy);
}

RECT ConfirmationEditBoxComponent::getRect() {
  const RECT first = EditBoxComponent::getRect();
  const RECT second = confirmation_->getRect();
  // The smallest rectangle around both boxes: (10,10,110,30) and (10,40,110,60) give
  // (10,10,110,60).
  return RECT{std::min(first.left, second.left), std::min(first.top, second.top), std::max(first.right, second.right),
              std::max(first.bottom, second.bottom)};
}

void ConfirmationEditBoxComponent::addMessageHandler(MessagePredicate predicate,
                                                     const std::shared_ptr<CommandBinding>& handler) {
  EditBoxComponent::addMessageHandler(predicate, handler);
  confirmation_->addMessageHandler(predicate, handler);
}

bool ConfirmationEditBoxComponent::setFocus() {
  try {
    const size_t length = readWindowText().size();
    // A first text of unfit length has to be corrected first, so that box gets the focus. With a
    // range of 4 to 8, three characters lead to the first box and five to the second.
    if (length < minimumLength() || length > maximumLength()) return EditBoxComponent::setFocus();
    return confirmation_->setFocus();
  } catch (...) {
    return false;
  }
}

std::u16string ConfirmationEditBoxComponent::nameOfWindow(HWND window) {
  if (window && window == getHwnd()) return getName();
  return confirmation_->nameOfWindow(window);
}

void ConfirmationEditBoxComponent::setLengthRange(uint32_t minimum, uint32_t maximum) {
  EditBoxComponent::setLengthRange(minimum, maximum);
  confirmation_->setLengthRange(minimum, maximum);
}

void ConfirmationEditBoxComponent::setCharType(const std::u16string& specification) {
  EditBoxComponent::setCharType(specification);
  confirmation_->setCharType(specification);
}

void ConfirmationEditBoxComponent::setRequired(bool flag) {
  EditBoxComponent::setRequired(flag);
  confirmation_->setRequired(flag);
}

int ConfirmationEditBoxComponent::validate() {
  try {
    const std::u16string first = readWindowText();
    const std::u16string second = confirmation_->getText();
    if (first != second) {
      // For "1234" and "1243" the second box is emptied for retyping, the first keeps its text,
      // and the length rules are not looked at.
      confirmation_->setText(u"");
      return Mismatch;
    }
    if (EditBoxComponent::validate() != Valid) return Invalid;
    return confirmation_->validate();
  } catch (...) {
    // An exception counts as valid, so a failure in here does not hold the user back.
    return Valid;
  }
}
