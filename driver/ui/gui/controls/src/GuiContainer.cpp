/*
 * Groups components into a tree and passes calls down it. Changes such as show(), moveBy() and the
 * state setters act on the container's own part first and then on the children in the order they
 * were added, while searches ask the children first. A container may have a label or group box
 * window of its own, or none, in which case it only carries state and children. Focus moves the
 * other way, from a child up through its parent containers.
 */
#include "GuiContainer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "ControlIdPool.h"
#include "MakeShared.h"

GuiContainer::GuiContainer(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                           std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource, Kind kind)
    : GuiComponent(std::move(name), rect, controlId, parent, {}, std::move(pool), textSource), kind_(kind) {}

// Without a control id such a container never creates a window, and its own rectangle stays empty.
std::shared_ptr<GuiContainer> GuiContainer::create(const std::u16string& name, HWND parent) {
  return makeShared(new GuiContainer(name, {}, kNoControlId, parent, nullptr, nullptr, Plain));
}

// A null text source or another failure gives null, but running out of memory is passed on to the
// caller. The text source is checked before an id is taken, so that a refused call uses up none.
std::shared_ptr<GuiContainer> GuiContainer::createFromMetadata(const std::u16string& name, const ItemRect& rect,
                                                               HWND parent, const std::shared_ptr<ControlIdPool>& pool,
                                                               MetaDataIF* textSource, Kind kind,
                                                               const std::u16string& labelText) {
  try {
    if (!textSource) throw std::invalid_argument("metadata is NULL.");
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    auto container = makeShared(new GuiContainer(name, rect, id, parent, pool, textSource, kind));
    container->storeText(labelText);
    return container;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

template <class Step>
void GuiContainer::forEachChild(Step step) {
  // An exception from one child ends the walk: the children after it are skipped, and the caller
  // is not told.
  try {
    for (const auto& child : children_) step(*child);
  } catch (...) {
  }
}

// The first component to accept the message ends the search, so the children's order decides if
// more than one could take it.
bool GuiContainer::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (GuiComponent::onCommand(window, message, wParam, lParam, result)) return true;
  try {
    for (const auto& child : children_)
      if (child->onCommand(window, message, wParam, lParam, result)) return true;
  } catch (...) {
  }
  return false;
}

void GuiContainer::paint(HDC dc) {
  forEachChild([dc](GuiComponent& child) { child.paint(dc); });
}

void GuiContainer::updateText() {
  // The label mode must be set before the base call, which uses it to choose the wording.
  setLabelMode(kind_ == Label);
  GuiComponent::updateText();
  forEachChild([](GuiComponent& child) { child.updateText(); });
}

void GuiContainer::moveBy(int32_t dx, int32_t dy) {
  GuiComponent::moveBy(dx, dy);
  forEachChild([dx, dy](GuiComponent& child) { child.moveBy(dx, dy); });
}

void GuiContainer::clear() {
  forEachChild([](GuiComponent& child) { child.clear(); });
}

void GuiContainer::show() {
  GuiComponent::show();
  forEachChild([](GuiComponent& child) { child.show(); });
}

void GuiContainer::hide() {
  GuiComponent::hide();
  forEachChild([](GuiComponent& child) { child.hide(); });
}

void GuiContainer::setHidden() {
  GuiComponent::setHidden();
  forEachChild([](GuiComponent& child) { child.setHidden(); });
}

// The container's state overwrites that of its children: a child disabled on its own before is
// enabled again by this call.
void GuiContainer::setEnabled() {
  GuiComponent::setEnabled();
  forEachChild([](GuiComponent& child) { child.setEnabled(); });
}

void GuiContainer::setDisabled() {
  GuiComponent::setDisabled();
  forEachChild([](GuiComponent& child) { child.setDisabled(); });
}

// A container never takes the focus for itself, even when it has a window; the first child that
// accepts gets it.
bool GuiContainer::setFocus() {
  try {
    for (const auto& child : children_)
      if (child->setFocus()) return true;
  } catch (...) {
  }
  return false;
}

// With children A, B and C, focusNext(A) tries B and then C. If neither accepts, or the child is
// not found here, the parent continues after this container. The outermost container starts again
// at its first child.
void GuiContainer::focusNext(const std::shared_ptr<GuiComponent>& child) {
  try {
    auto position = std::find(children_.begin(), children_.end(), child);
    if (position != children_.end())
      for (auto next = position + 1; next != children_.end(); ++next)
        if ((*next)->setFocus()) return;
    if (auto parent = parentContainer())
      parent->focusNext(shared_from_this());
    else if (!children_.empty())
      children_.front()->setFocus();
  } catch (...) {
  }
}

namespace {

bool isEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Empty rectangles are left out, because a zero one would drag the left and top edges to 0.
// Uniting {10,10,50,30} with {40,5,90,20} gives {10,5,90,30}.
void unite(RECT& into, const RECT& rect) {
  if (isEmpty(rect)) return;
  if (isEmpty(into)) {
    into = rect;
    return;
  }
  into.left = std::min(into.left, rect.left);
  into.top = std::min(into.top, rect.top);
  into.right = std::max(into.right, rect.right);
  into.bottom = std::max(into.bottom, rect.bottom);
}

}  // namespace

RECT GuiContainer::getRect() {
  RECT rect = GuiComponent::getRect();
  forEachChild([&rect](GuiComponent& child) { unite(rect, child.getRect()); });
  return rect;
}

// Reaches only the children present now. One added later gets no handler, and the container's own
// window is not hooked by this call.
void GuiContainer::addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler) {
  forEachChild([&](GuiComponent& child) { child.addMessageHandler(predicate, handler); });
}

HWND GuiContainer::createWindow() {
  // Without an id, commands from the window could not be matched to this container, so none is
  // made.
  if (getControlId() == kNoControlId) return nullptr;
  if (kind_ == Label) return makeWindow(WS_EX_NOPARENTNOTIFY, u"Static", text(), style() | 0x50020000);
  if (kind_ == GroupBox) return makeWindow(WS_EX_NOPARENTNOTIFY, u"Button", text(), style() | 0x50020007);
  return nullptr;
}

// The search goes depth first, so a matching descendant is preferred to the container itself.
std::shared_ptr<GuiComponent> GuiContainer::findComponent(const std::u16string& className, const std::u16string& name) {
  try {
    for (const auto& child : children_)
      if (auto found = child->findComponent(className, name)) return found;
  } catch (...) {
  }
  return GuiComponent::findComponent(className, name);
}

// The constructor gives a container no owner, so only its children can have one to offer.
std::shared_ptr<Coordinator> GuiContainer::findOwner(const std::u16string& className, const std::u16string& name) {
  try {
    for (const auto& child : children_)
      if (auto found = child->findOwner(className, name)) return found;
  } catch (...) {
  }
  return nullptr;
}

std::u16string GuiContainer::nameOfWindow(HWND window) {
  std::u16string own = GuiComponent::nameOfWindow(window);
  if (!own.empty()) return own;
  try {
    for (const auto& child : children_) {
      std::u16string name = child->nameOfWindow(window);
      // An empty name means "not found", so the search goes on to the next child.
      if (!name.empty()) return name;
    }
  } catch (...) {
  }
  return {};
}

void GuiContainer::redraw() {
  invalidate(true);
  forEachChild([](GuiComponent& child) {
    // The class name stands in for a type check before the static cast, so no unrelated component
    // class may return this name.
    if (child.getClassName() == u"GuiContainer") static_cast<GuiContainer&>(child).redraw();
  });
}

// The container must already be held by a shared pointer, or shared_from_this() fails; children
// therefore cannot be added in a constructor.
void GuiContainer::addChild(const std::shared_ptr<GuiComponent>& component) {
  if (!component) return;
  children_.push_back(component);
  component->setParentContainer(std::static_pointer_cast<GuiContainer>(shared_from_this()));
}
