// "Gui::About": the About page's list of the driver's name, version and
// modules and the licence text ("license_txt_uri", else the driver's
// licence file).
#pragma once
#include "AgentFactory.h"

class AboutAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
