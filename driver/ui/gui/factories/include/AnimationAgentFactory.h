// A clip of the storage on a screen ("Gui::Animation"): "movie_name"
// (default the item's name) played once ("normal" and any other "mode"), in
// a loop ("repert") or by the user with a play bar ("playbar").
#pragma once
#include <cstdint>

#include "AgentFactory.h"

class AnimationAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;

  // The play mode of a "mode" text, compared exactly.
  static int32_t playMode(const std::u16string& mode);
};
