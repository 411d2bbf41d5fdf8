// "Gui::ShortcutList::Management": the list of the management screen with
// its ShortcutManager; the link step hands the manager the screen's buttons
// and edit boxes.
#pragma once
#include "AgentFactory.h"

class ShortcutManager;

class ShortcutManageAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  ~ShortcutManageAgentFactory() override;
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
  void link(const std::shared_ptr<DI::Set::Hash>& params) override;

 private:
  std::shared_ptr<ShortcutManager> manager_;
};
