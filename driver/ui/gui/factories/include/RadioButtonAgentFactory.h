// "Gui::RadioButtons::Feature": a pick-one feature as a group of radio
// buttons, one for each option the layout places under "members", driven by
// a pick-one coordinator.
#pragma once
#include <functional>
#include <map>

#include "AgentFactory.h"
#include "GuiComponent.h"

class RadioButtonAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;

  // The options "members" places away from the running position: entries in
  // ascending key order, each defaulting to the previous one's x, y and
  // width (the item's for the first), as high as its option's text.
  static std::map<std::u16string, ItemRect> memberPositions(
      const std::shared_ptr<DI::Set::Hash>& members, const ItemRect& item,
      const std::function<std::u16string(const std::u16string&)>& text);
};
