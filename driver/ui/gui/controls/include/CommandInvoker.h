// The coordinators of buttons: an invoker runs one chain of commands when
// its button is pressed; a switcher runs the chain registered under the
// current value of its feature, or the one under "otherwise".
#pragma once
#include <map>
#include <memory>
#include <string>

#include "Coordinator.h"

class CommandBinding;

class CommandInvoker : public Coordinator {
 public:
  // The binding may be empty; allocation failures are thrown on.
  static std::shared_ptr<CommandInvoker> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                std::shared_ptr<CommandBinding> command);
  CommandInvoker(std::u16string name, std::shared_ptr<DataModel> model, std::shared_ptr<CommandBinding> command)
      : Coordinator(std::move(name), std::move(model), nullptr), command_(std::move(command)) {}

  void update() override {}
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"CommandInvoker"; }
  // Appends the binding behind the chain (a null binding is refused: "command is NULL").
  virtual void addCommand(const std::shared_ptr<CommandBinding>& binding);

  const std::shared_ptr<CommandBinding>& command() const { return command_; }

 private:
  std::shared_ptr<CommandBinding> command_;
};

class CommandSwitcher : public Coordinator {
 public:
  static std::shared_ptr<CommandSwitcher> create(const std::u16string& feature, std::shared_ptr<DataModel> model);
  CommandSwitcher(std::u16string feature, std::shared_ptr<DataModel> model)
      : Coordinator(std::move(feature), std::move(model), nullptr) {}

  void update() override {}
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"CommandSwitcher"; }
  // Stores the binding under the value, or appends it to the chain there.
  virtual void addCommand(const std::u16string& value, const std::shared_ptr<CommandBinding>& binding);

 private:
  std::map<std::u16string, std::shared_ptr<CommandBinding>> commands_;
};
