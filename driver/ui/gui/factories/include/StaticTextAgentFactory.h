// "Gui::StaticText": a fixed text on a screen (its "display_string", else
// the wording of the item's name); no group, no coordinator.
#pragma once
#include "AgentFactory.h"

class StaticTextAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
