// "Gui::Text::Util": a read-only text that shows a text kept at a resource
// URI ("resource_uri"; the lines of a list kept there when it holds no
// text), with Enter and Escape ending the screen when there is one.
#pragma once
#include "AgentFactory.h"

class TextConfigAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
