/*
 * Shared build sequence of the push buttons. The derived factory's buildButton runs first, and the
 * command, control id and style are read only after it; then the button, its balloon icon, its
 * extra actions and its picture join one plain group, which becomes the component.
 */
#include "ButtonAgentFactory.h"

#include "CommandInvoker.h"
#include "DataModel.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "NoValueItemCoordinator.h"
#include "PushButtonComponent.h"
#include "ScreenContext.h"

void ButtonAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect rect;
  rect.height = LayoutParams::getInt(params, u"height", 22);
  rect.width = LayoutParams::getInt(params, u"width", 0);
  rect.y = LayoutParams::getInt(params, u"y", 0);
  rect.x = LayoutParams::getInt(params, u"x", 0);
  auto context = ItemBuilders::screenContext(params);
  // A false answer ends the build before anything is grouped, leaving no component.
  if (!buildButton(name, params)) return;
  auto group = ItemBuilders::createGroup(*this, params, name, {}, 1);
  if (!group || !context) return;
  ItemRect buttonRect = rect;
  buttonRect.style = static_cast<int32_t>(style_);
  group->addChild(
      keep(PushButtonComponent::create(name, buttonRect, context->window, command_, context->getControlIdPool(),
                                       context->metaData, static_cast<uint16_t>(controlId_))));
  auto model = context->getDataModel();
  if (balloonMode_ == BalloonAuto && model && model->getItem(name)) {
    auto follower = keep(NoValueItemCoordinator::create(name, model, context->window));
    group->addChild(ItemBuilders::createBalloonIcon(*this, params, rect, 2, false, name, u""));
    if (follower) follower->setWholeGui(group);
  } else if (balloonMode_ == BalloonManual) {
    // Centres the 17-high icon on the button: the default height 22 gives (22 - 17) / 2 = 2, the
    // offset of the automatic mode.
    group->addChild(ItemBuilders::createBalloonIcon(*this, params, rect, (rect.height - 17) / 2, false, name, u""));
  }
  // The button already holds command_, so the actions are appended to that same object; the class
  // name check guards the static cast.
  if (auto chain = collectFunctionItems(LayoutParams::getAny(params, u"actions", ItemType::kArray)))
    if (command_ && command_->getClassName() == u"CommandInvoker")
      std::static_pointer_cast<CommandInvoker>(command_)->addCommand(chain);
  group->addChild(ItemBuilders::createFeatureIcon(*this, params, name, nullptr));
  setComponent(group);
}
