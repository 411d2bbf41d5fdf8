// "Gui::Text::Util::Enumerate": a read-only text box that lists the entries
// of a configured list ("items", else the list at "items_uri"), one a line,
// each read as its wording unless "refer_wordings" is false (then as it
// stands); Enter and Escape in it press the screen's OK and Cancel.
#pragma once
#include "AgentFactory.h"

class EnumTextConfigAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
