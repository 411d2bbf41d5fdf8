/*
 * Builds a switcher that shows one of several components according to a feature's value. The
 * members hash maps each value to a component, and build resolves the entries one by one and
 * registers them with the switcher.
 */
#include "DisplaySwitchAgentFactory.h"

#include "DisplaySwitcher.h"
#include "GuiComponent.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"

namespace {
const char16_t* const kMemberType = u"Gui::.*";
}  // namespace

std::shared_ptr<ComponentAgent> DisplaySwitchAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<DisplaySwitchAgentFactory>("Bad Allocation in DisplaySwitchAgentFactory::createComponent", name,
                                                params);
}

void DisplaySwitchAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  // Without a target parameter, the component's own name serves as the feature to follow.
  const std::u16string target = LayoutParams::getText(params, u"target", name);
  DataItemRef membersItem = LayoutParams::getAny(params, u"members", ItemType::kHash);
  auto switcher = keep(DisplaySwitcher::create(target, context->getDataModel(), context->window));
  auto hash = std::dynamic_pointer_cast<DI::Set::Hash>(membersItem);
  if (!switcher || !hash) return;
  for (const std::u16string& value : hash->keys()) {
    std::shared_ptr<GuiComponent> component = asGuiComponent(LayoutParams::getObject(hash, value, {}, kMemberType));
    // An entry may be the component itself or a hash that holds it under "display"; the second
    // form is tried when the first yields nothing.
    if (!component) {
      auto entry = std::dynamic_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(hash, value, ItemType::kHash));
      if (entry) component = asGuiComponent(LayoutParams::getObject(entry, u"display", {}, kMemberType));
    }
    // An unresolved component is registered as null too. Its value then matches a member and shows
    // nothing, instead of falling through to "@otherwise".
    switcher->addMember(value, component);
  }
}
