// "Gui::ListBox::Util": a list box of texts given by the definition
// ("items") or read from a resource URI ("items_uri"), whose choice is kept
// at "store_uri" in the user's storage.
#pragma once
#include "AgentFactory.h"

class ListBoxConfigAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
