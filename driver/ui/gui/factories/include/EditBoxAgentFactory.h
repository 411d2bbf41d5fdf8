// "Gui::EditBox::Feature": a one-line text field bound to the string feature
// named like the item, in the item's captioned group, checked by the screen
// before its values are accepted.
#pragma once
#include "AgentFactory.h"

class EditBoxAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
