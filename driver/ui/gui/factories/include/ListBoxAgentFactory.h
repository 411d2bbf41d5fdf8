// "Gui::ListBox::Feature": a list box of the options of the pick-one feature
// named like the item, in the item's captioned group, with its balloon icon
// and feature picture.
#pragma once
#include "AgentFactory.h"

class ListBoxAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
