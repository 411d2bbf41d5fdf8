// The push buttons of the watermark dialog ("Gui::PushButton::Add",
// "::Update", "::Delete", "::Centering"): each builds the framework's push
// button whose command runs its watermark coordinator's action, without a
// balloon.
#pragma once

#include "ButtonAgentFactory.h"

// Four factories share one build path and differ only in the coordinator behind the button. The
// base class overrides the framework's buildButton and leaves createCoordinator open; each derived
// class fills that in and adds a static createComponent as its entry point. The name and the
// parameter hash given to an entry point have the same types as those buildButton and
// createCoordinator take.
class ScreenContext;
class WatermarkButtonCoordinator;

class WatermarkButtonAgentFactory : public ButtonAgentFactory {
 public:
  bool buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;

 protected:
  // Pure virtual, so a factory for a further button cannot be instantiated until it overrides
  // this. The result is held by its base type, which is enough to run the action through the
  // virtual execute().
  virtual std::shared_ptr<WatermarkButtonCoordinator> createCoordinator(
      const std::u16string& name, const ScreenContext& context, const std::shared_ptr<DI::Set::Hash>& params) = 0;
};

class WatermarkAddAgentFactory : public WatermarkButtonAgentFactory {
 public:
  // Static and therefore not virtual: the class named in the call decides which button is made.
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);

 protected:
  std::shared_ptr<WatermarkButtonCoordinator> createCoordinator(const std::u16string& name,
                                                                const ScreenContext& context,
                                                                const std::shared_ptr<DI::Set::Hash>& params) override;
};

class WatermarkUpdateAgentFactory : public WatermarkButtonAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);

 protected:
  std::shared_ptr<WatermarkButtonCoordinator> createCoordinator(const std::u16string& name,
                                                                const ScreenContext& context,
                                                                const std::shared_ptr<DI::Set::Hash>& params) override;
};

class WatermarkDeleteAgentFactory : public WatermarkButtonAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);

 protected:
  std::shared_ptr<WatermarkButtonCoordinator> createCoordinator(const std::u16string& name,
                                                                const ScreenContext& context,
                                                                const std::shared_ptr<DI::Set::Hash>& params) override;
};

// The one button here whose coordinator works without the watermark store:
// WatermarkCenteringCoordinator takes none and hands its base a null one, so store() on it is
// empty.
class WatermarkCenteringAgentFactory : public WatermarkButtonAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);

 protected:
  std::shared_ptr<WatermarkButtonCoordinator> createCoordinator(const std::u16string& name,
                                                                const ScreenContext& context,
                                                                const std::shared_ptr<DI::Set::Hash>& params) override;
};
