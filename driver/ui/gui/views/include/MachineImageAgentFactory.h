// "Gui::MachineImage": the machine picture of the connected printer in a
// pure group; "display_selected_tray" marks the trays the settings use.
#pragma once
#include "AgentFactory.h"

class MachineImageAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
