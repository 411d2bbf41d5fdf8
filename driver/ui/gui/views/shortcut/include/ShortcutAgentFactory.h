// "Gui::ShortcutList": the page's list of shortcuts (report or icons), its
// two captions, and the manager and register buttons of the same screen.
#pragma once
#include "AgentFactory.h"

class ShortcutAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
