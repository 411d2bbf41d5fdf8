// The current-value text ("Gui::Text::CurrentValue"): a read-only text box
// that always shows a feature's current value, optionally under its caption.
#pragma once
#include "AgentFactory.h"

class ValueTextAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
