// The push buttons of dialogs: OK (validates, keeps the values and closes),
// Cancel (closes without applying; also what the close box and Escape run),
// each only in a screen built from a dialog definition; Help (the screen's
// help topic) and Restore Defaults, in any screen. None of them gets a
// balloon icon.
#pragma once
#include <functional>

#include "ButtonAgentFactory.h"

class CommandBinding;
class ScreenWindow;

class DialogButtonAgentFactory : public ButtonAgentFactory {
 public:
  DialogButtonAgentFactory() { balloonMode_ = BalloonNone; }

 protected:
  using CommandMaker = std::function<std::shared_ptr<CommandBinding>(const std::shared_ptr<ScreenWindow>&)>;
  // The screen of a type matching the pattern, the command made for it, its
  // invoker; the control id (-1: the pool's next) and the style. False
  // without such a screen.
  bool buildFor(const std::u16string& screenPattern, int16_t controlId, uint32_t style, bool closesDialog,
                const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params,
                const CommandMaker& makeCommand);
};

class OkAgentFactory : public DialogButtonAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  bool buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};

class CancelAgentFactory : public DialogButtonAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  bool buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};

class HelpAgentFactory : public DialogButtonAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  bool buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};

class RestoreDefaultsAgentFactory : public DialogButtonAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  bool buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
