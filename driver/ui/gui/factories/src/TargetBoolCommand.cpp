/*
 * Wraps an operation on a target and a bool as a command, and binds such a command to its target
 * with a fixed value.
 */
#include "TargetBoolCommand.h"

#include <new>

#include "MakeShared.h"

std::shared_ptr<TargetBoolCommand> TargetBoolCommand::create(BoolOperation operation) {
  return makeShared(new TargetBoolCommand(std::move(operation)));
}

bool TargetBoolCommand::execute(const AnyRef& target) {
  // Only the first argument counts and it must hold a bool; otherwise the operation is not called
  // and the result is false.
  if (!operation_ || !target || arguments().empty()) return false;
  const bool* value = std::get_if<bool>(&arguments().front());
  if (!value) return false;
  operation_(target, *value);
  return true;
}

std::shared_ptr<CommandBinding> makeTargetBoolCommand(const AnyRef& target, BoolOperation operation, bool value) {
  try {
    std::shared_ptr<TargetBoolCommand> command = TargetBoolCommand::create(std::move(operation));
    command->addBoolArgument(value);
    return bindCommand(command, target);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}
