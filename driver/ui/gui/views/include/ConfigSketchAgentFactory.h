// "Gui::OutputImage": the sketch of the printed result for the current
// settings in a pure group.
#pragma once
#include "AgentFactory.h"

class ConfigSketchAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
