// "Control::DisplaySwitch": a DisplaySwitcher over the feature "target" (the
// module's name by default) with the groups of "members" (value to module,
// or to a hash whose "display" names the module). Puts nothing on the screen.
#pragma once
#include "AgentFactory.h"

class DisplaySwitchAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
