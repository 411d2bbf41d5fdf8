// "Gui::GroupBox": a titled frame around other items of a screen (its
// "label" text, else the wording of its name), or, without a size or with
// "label": false, a plain grouping of the nested items.
#pragma once
#include "AgentFactory.h"

class GroupBoxAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
