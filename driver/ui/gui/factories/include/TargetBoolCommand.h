// A command that calls an operation of its target with one boolean, the
// first argument of its list (a screen told to be busy, or no longer).
#pragma once
#include <functional>
#include <memory>

#include "Command.h"

using BoolOperation = std::function<void(const AnyRef& target, bool)>;

class TargetBoolCommand : public Command {
 public:
  // An empty argument list; allocation failures are thrown on.
  static std::shared_ptr<TargetBoolCommand> create(BoolOperation operation);
  explicit TargetBoolCommand(BoolOperation operation) : operation_(std::move(operation)) {}
  // False without an operation, a target or a boolean first argument.
  bool execute(const AnyRef& target) override;

 private:
  BoolOperation operation_;
};

// A binding that calls the operation on the target (held weakly) with the value.
std::shared_ptr<CommandBinding> makeTargetBoolCommand(const AnyRef& target, BoolOperation operation, bool value);
