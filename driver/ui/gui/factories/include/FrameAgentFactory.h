// The frame item ("Gui::Frame"): a sub-screen built from a definition of its
// own, embedded at a rectangle of the current screen under an optional
// caption.
#pragma once
#include "AgentFactory.h"

class FrameAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
