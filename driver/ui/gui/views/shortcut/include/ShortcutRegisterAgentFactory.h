// "Gui::PushButton::RegisterShortcut": an open-dialog button whose dialog
// takes the name and comment of a new shortcut; once it has closed, the
// current settings are registered under them. The button is enabled only
// while the settings match no shortcut.
#pragma once
#include "OpenDialogAgentFactory.h"

class ShortcutRegister;

class ShortcutRegisterAgentFactory : public OpenDialogAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
  bool buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;

 private:
  std::shared_ptr<ShortcutRegister> register_;
};
