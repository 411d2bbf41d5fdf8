// "Gui::CheckBox::Feature": an on/off feature as a check box whose height
// follows the lines of its caption, driven by a pick-one coordinator.
#pragma once
#include "AgentFactory.h"

class CheckBoxAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
