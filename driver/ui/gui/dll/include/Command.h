// Commands and command chains: what a definition's function calls and the
// actions of buttons become. A command runs an operation with its argument
// list on a target; bindings chain commands and hold their targets weakly.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "DataItem.h"
#include "TypeRegistry.h"

using CommandArgument = std::variant<int32_t, bool, std::u16string>;

class Command {
 public:
  virtual ~Command() = default;
  virtual bool execute(const AnyRef& target) = 0;

  void addIntArgument(int32_t value) { arguments_.emplace_back(value); }
  void addBoolArgument(bool value) { arguments_.emplace_back(value); }
  void addTextArgument(std::u16string value) { arguments_.emplace_back(std::move(value)); }
  const std::vector<CommandArgument>& arguments() const { return arguments_; }

 protected:
  // The wide-string argument at the index; null when missing or of another kind.
  const std::u16string* textArgument(size_t index) const;

 private:
  std::vector<CommandArgument> arguments_;
};

using TextPairOperation = std::function<void(const AnyRef& target, const std::u16string&, const std::u16string&)>;
using TextOperation = std::function<void(const AnyRef& target, const std::u16string&)>;
using TargetOperation = std::function<void(const AnyRef& target)>;
using TargetPredicate = std::function<bool(const AnyRef& target)>;

class TextPairFunctionCommand : public Command {
 public:
  explicit TextPairFunctionCommand(TextPairOperation operation) : operation_(std::move(operation)) {}
  bool execute(const AnyRef& target) override;

 private:
  TextPairOperation operation_;
};

class TextFunctionCommand : public Command {
 public:
  explicit TextFunctionCommand(TextOperation operation) : operation_(std::move(operation)) {}
  bool execute(const AnyRef& target) override;

 private:
  TextOperation operation_;
};

// A member operation of the target's class (the "plain function (target)"
// callback command is the same kind of object).
class TargetCommand : public Command {
 public:
  explicit TargetCommand(TargetOperation operation) : operation_(std::move(operation)) {}
  bool execute(const AnyRef& target) override;

 private:
  TargetOperation operation_;
};
using CallbackCommand = TargetCommand;

class TargetPredicateCommand : public Command {
 public:
  explicit TargetPredicateCommand(TargetPredicate operation) : operation_(std::move(operation)) {}
  bool execute(const AnyRef& target) override;

 private:
  TargetPredicate operation_;
};

// One link of a chain of commands.
class CommandBinding {
 public:
  explicit CommandBinding(std::shared_ptr<Command> command) : command_(std::move(command)) {}
  virtual ~CommandBinding() = default;
  // Adds the binding at the end of the chain.
  virtual void append(std::shared_ptr<CommandBinding> binding);
  // Invokes this link and, while each link answers true, the rest of the chain.
  virtual void execute();
  virtual bool invoke() = 0;

  const std::shared_ptr<Command>& command() const { return command_; }
  const std::shared_ptr<CommandBinding>& next() const { return next_; }

 private:
  std::shared_ptr<CommandBinding> next_;
  std::shared_ptr<Command> command_;
};

class TargetCommandBinding : public CommandBinding {
 public:
  TargetCommandBinding(std::shared_ptr<Command> command, std::weak_ptr<void> target)
      : CommandBinding(std::move(command)), target_(std::move(target)) {}
  bool invoke() override;

 private:
  std::weak_ptr<void> target_;
};

// A new binding of the command to the target.
std::shared_ptr<CommandBinding> bindCommand(std::shared_ptr<Command> command, const AnyRef& target);

// ---- the function kinds the type registry holds ----

class TextPairFunction : public RegisteredFunction {
 public:
  explicit TextPairFunction(TextPairOperation operation) : operation_(std::move(operation)) {}
  AnyRef call(const AnyRef& target) override;

 private:
  TextPairOperation operation_;
};

class TextFunction : public RegisteredFunction {
 public:
  explicit TextFunction(TextOperation operation) : operation_(std::move(operation)) {}
  AnyRef call(const AnyRef& target) override;

 private:
  TextOperation operation_;
};

class MemberFunction : public RegisteredFunction {
 public:
  explicit MemberFunction(TargetOperation operation) : operation_(std::move(operation)) {}
  AnyRef call(const AnyRef& target) override;

 private:
  TargetOperation operation_;
};

// The target is a GUI component; the command works on the object of the
// class name attached to it (an empty target when there is none).
class AttachedMemberFunction : public RegisteredFunction {
 public:
  AttachedMemberFunction(std::u16string className, TargetOperation operation)
      : className_(std::move(className)), operation_(std::move(operation)) {}
  AnyRef call(const AnyRef& target) override;
  const std::u16string& className() const { return className_; }

 private:
  std::u16string className_;
  TargetOperation operation_;
};

class AttachedPredicateFunction : public RegisteredFunction {
 public:
  AttachedPredicateFunction(std::u16string className, TargetPredicate operation)
      : className_(std::move(className)), operation_(std::move(operation)) {}
  AnyRef call(const AnyRef& target) override;
  const std::u16string& className() const { return className_; }

 private:
  std::u16string className_;
  TargetPredicate operation_;
};
