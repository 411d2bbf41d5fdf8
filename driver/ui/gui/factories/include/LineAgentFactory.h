// The separator line ("Gui::Line"): a sunken static control two layout
// units thick, horizontal or vertical.
#pragma once
#include "AgentFactory.h"

class LineAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
