/*
 * Presents a set of radio buttons as one component. The buttons live in members_, which records
 * the state wanted for each, and also as children of inner_, which carries messages, moves and
 * visibility to them. RadioButtonAdapter turns the calls for items and values into calls on this
 * group. Buttons must be added with addMember first, because the adapter only enables, disables or
 * checks those that exist.
 */
#include "RadioButtonContainer.h"

#include <new>

#include "Coordinator.h"
#include "GuiContainer.h"
#include "MakeShared.h"
#include "TwoStateButtonComponent.h"

namespace {
constexpr int32_t kRadioStyle = BS_AUTORADIOBUTTON;
// WS_GROUP starts a new group, and the automatic radio buttons after it belong to it until the
// next control with that style. Windows clears the other buttons of a group when one is clicked.
constexpr int32_t kFirstRadioStyle = WS_GROUP | BS_AUTORADIOBUTTON;
}  // namespace

// The group itself has no control id and hands its base no pool; the pool is kept for the buttons
// that addMember creates.
RadioButtonContainer::RadioButtonContainer(std::u16string name, const ItemRect& rect, HWND parent,
                                           std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                           MetaDataIF* textSource)
    : GuiComponent(std::move(name), rect, kNoControlId, parent, std::move(owner), nullptr, textSource),
      pool_(std::move(pool)) {}

RadioButtonContainer::~RadioButtonContainer() = default;

std::shared_ptr<RadioButtonContainer> RadioButtonContainer::create(const std::u16string& name, const ItemRect& rect,
                                                                   HWND parent, std::weak_ptr<Coordinator> owner,
                                                                   const std::shared_ptr<ControlIdPool>& pool,
                                                                   MetaDataIF* textSource) {
  try {
    auto group = makeShared(new RadioButtonContainer(name, rect, parent, std::move(owner), pool, textSource));
    group->inner_ = GuiContainer::create(name, parent);
    return group;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

// Runs step on every member with a button of that name, so an unknown name does nothing. An
// exception from step ends the loop and is swallowed.
template <class Step>
void RadioButtonContainer::forEachMember(const std::u16string& option, Step step) {
  try {
    for (RadioMember& member : members_)
      if (member.button && member.button->getName() == option) step(member);
  } catch (...) {
  }
}

// The group's own handling comes first; the message goes on to the buttons only if that did not
// consume it.
bool RadioButtonContainer::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (GuiComponent::onCommand(window, message, wParam, lParam, result)) return true;
  try {
    return inner_ && inner_->onCommand(window, message, wParam, lParam, result);
  } catch (...) {
    return false;
  }
}

void RadioButtonContainer::updateText() {
  GuiComponent::updateText();
  try {
    for (RadioMember& member : members_)
      if (member.button) member.button->showWithCaption(getName());
  } catch (...) {
  }
}

void RadioButtonContainer::moveBy(int32_t dx, int32_t dy) {
  GuiComponent::moveBy(dx, dy);
  if (inner_) inner_->moveBy(dx, dy);
}

RECT RadioButtonContainer::getRect() { return inner_ ? inner_->getRect() : RECT{}; }

void RadioButtonContainer::addMessageHandler(MessagePredicate predicate,
                                             const std::shared_ptr<CommandBinding>& handler) {
  if (inner_) inner_->addMessageHandler(predicate, handler);
}

void RadioButtonContainer::show() {
  GuiComponent::show();
  if (inner_) inner_->show();
}

void RadioButtonContainer::hide() {
  GuiComponent::hide();
  if (inner_) inner_->hide();
}

void RadioButtonContainer::setHidden() {
  GuiComponent::setHidden();
  if (inner_) inner_->setHidden();
}

void RadioButtonContainer::setDisabled() {
  GuiComponent::setDisabled();
  if (inner_) inner_->setDisabled();
}

// Brings back each button's recorded state instead of enabling them all. For example, with A
// Enabled and B Disabled, setDisabled on the group leaves both records alone, so a later
// setEnabled enables A and keeps B disabled.
void RadioButtonContainer::setEnabled() {
  GuiComponent::setEnabled();
  try {
    for (RadioMember& member : members_) {
      if (!member.button) continue;
      if (member.state == Enabled)
        member.button->setEnabled();
      else if (member.state == Disabled)
        member.button->setDisabled();
      else
        member.button->setHidden();
    }
  } catch (...) {
  }
}

std::u16string RadioButtonContainer::nameOfWindow(HWND window) {
  std::u16string own = GuiComponent::nameOfWindow(window);
  if (!own.empty() || !inner_) return own;
  return inner_->nameOfWindow(window);
}

std::shared_ptr<GuiComponent> RadioButtonContainer::findComponent(const std::u16string& className,
                                                                  const std::u16string& name) {
  if (auto own = GuiComponent::findComponent(className, name)) return own;
  return inner_ ? inner_->findComponent(className, name) : nullptr;
}

void RadioButtonContainer::addMember(const std::u16string& option, const ItemRect& rect) {
  ItemRect place = rect;
  // Only the first button opens the group, so this must be read before the push_back below.
  place.style = members_.empty() ? kFirstRadioStyle : kRadioStyle;
  auto button = TwoStateButtonComponent::create(option, place, parentWindow(), ownerWeak(), pool_, textSource());
  if (!button) return;
  // A new member counts as Hidden, so setEnabled keeps it hidden until enableMember or
  // disableMember records another state.
  members_.push_back({button, Hidden});
  if (inner_) inner_->addChild(button);
}

// Sets every button, not just the matching one, so a name that no member has leaves the whole
// group unchecked.
void RadioButtonContainer::checkMember(const std::u16string& option) {
  try {
    for (RadioMember& member : members_) {
      if (!member.button) continue;
      member.button->setChecked(member.button->getName() == option);
    }
  } catch (...) {
  }
}

std::u16string RadioButtonContainer::getCheckedMember() {
  try {
    for (RadioMember& member : members_)
      if (member.button && member.button->isChecked()) return member.button->getName();
  } catch (...) {
  }
  return {};
}

// Does nothing unless the group itself is Enabled, and then the member's record stays as it was
// too. disableMember has no such condition.
void RadioButtonContainer::enableMember(const std::u16string& option) {
  if (state() != Enabled) return;
  forEachMember(option, [](RadioMember& member) {
    member.button->setEnabled();
    member.state = Enabled;
  });
}

void RadioButtonContainer::disableMember(const std::u16string& option) {
  forEachMember(option, [](RadioMember& member) {
    member.button->setDisabled();
    member.state = Disabled;
  });
}

void RadioButtonContainer::setMemberText(const std::u16string& option, const std::u16string& text) {
  forEachMember(option, [&text](RadioMember& member) { member.button->setText(text); });
}

// Moves the check to the next enabled button and wraps round at the end. With A, B and C enabled,
// B checked leads to C. The loop stops short of the last one, so C checked, or none checked, falls
// through to the lines below it and leads to A. The owner is notified in either case, but not when
// no button is enabled.
void RadioButtonContainer::checkNextMember() {
  try {
    auto owner = ownerCoordinator();
    if (!owner) return;
    std::vector<std::shared_ptr<TwoStateButtonComponent>> enabled;
    for (RadioMember& member : members_)
      if (member.button && member.button->isEnabled()) enabled.push_back(member.button);
    if (enabled.empty()) return;
    for (size_t i = 0; i + 1 < enabled.size(); ++i) {
      if (!enabled[i]->isChecked()) continue;
      enabled[i]->uncheck();
      enabled[i + 1]->toggle();
      owner->onNotify(0, nullptr);
      return;
    }
    enabled.back()->uncheck();
    enabled.front()->toggle();
    owner->onNotify(0, nullptr);
  } catch (...) {
  }
}

// The second text is ignored, since the key alone finds the button.
void RadioButtonAdapter::addKeyedItem(const std::u16string& key, const std::u16string&, bool unavailable) {
  addItem(key, unavailable);
}

// Adds no button: it sets the availability of the member already named by key.
void RadioButtonAdapter::addItem(const std::u16string& key, bool unavailable) {
  if (!group_) return;
  if (unavailable)
    group_->disableMember(key);
  else
    group_->enableMember(key);
}

void RadioButtonAdapter::setValue(const std::u16string& value) {
  if (group_) group_->checkMember(value);
}

// Gives an empty string both when there is no group and when no button is checked.
std::u16string RadioButtonAdapter::getValue() { return group_ ? group_->getCheckedMember() : std::u16string(); }

void RadioButtonAdapter::activate() {
  if (group_) group_->checkNextMember();
}
