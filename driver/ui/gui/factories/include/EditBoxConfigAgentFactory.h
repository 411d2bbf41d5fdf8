// "Gui::EditBox::Util": a text field for a text kept at a resource URI of the
// user's storage ("resource_uri"), with the definition's own character type,
// length range, required flag and refused words ("ng_words_uri"), checked
// by the screen before its values are accepted. A masked field keeps its
// text only in the temporary document: a password never reaches the disk.
#pragma once
#include "AgentFactory.h"

class EditBoxConfigAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
