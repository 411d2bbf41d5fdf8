// The factory of a property page's or sub-screen's top module: the plain
// container that holds every control of the screen, taken as its root.
#pragma once
#include "AgentFactory.h"
#include "GuiContext.h"

class ScreenContext;

class PageAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};

// The context a screen window opened from this screen needs.
GuiContext makeGuiContext(const ScreenContext& context);
