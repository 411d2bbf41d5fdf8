// "Gui::ComboBox::Feature": a drop-down list of the options of the feature
// named like the item, in the item's captioned group.
#pragma once
#include "AgentFactory.h"

class ComboBoxAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
