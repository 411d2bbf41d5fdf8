// "Gui::PushButton::Pure": a button that only runs its "actions", with a
// choice of balloon help ("balloon_mode": "auto", "manual" or "none").
#pragma once
#include "ButtonAgentFactory.h"

class PureButtonAgentFactory : public ButtonAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  bool buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
