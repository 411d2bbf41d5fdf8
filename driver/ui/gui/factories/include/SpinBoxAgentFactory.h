// "Gui::SpinBox::Feature": a number field with arrows bound to the range
// feature named like the item, in the item's captioned group.
#pragma once
#include "AgentFactory.h"

class SpinBoxAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
