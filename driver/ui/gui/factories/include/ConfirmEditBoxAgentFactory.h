// The confirmation edit box ("Gui::EditBox::Confirm::Feature"): a string
// feature's edit box with a second box below it for the same text again,
// each with its caption, both checked before the screen applies.
#pragma once
#include "AgentFactory.h"

class ConfirmEditBoxAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
