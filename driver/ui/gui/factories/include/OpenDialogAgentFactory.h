// The open-dialog button ("Gui::PushButton::OpenDialog"): opens one named
// sub-dialog of its screen, or one of several chosen by the current value
// of a feature; the edit-box features of those dialogs can join the
// screen's input check.
#pragma once
#include "ButtonAgentFactory.h"

class OpenDialogAgentFactory : public ButtonAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  bool buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
  // With "check_dialog_items": the dialog's edit-box features are checked with the screen's own.
  virtual void checkDialogItems(const std::shared_ptr<DI::Set::Hash>& params, const std::u16string& dialogName);
};
