/*
 * Builds commands that run a text operation or a predicate on a target, and binds them to it.
 * Running out of memory is passed on to the caller, while any other exception ends in an empty
 * pointer, so callers have to check the result.
 */
#include "TargetCommands.h"

#include <new>

#include "MakeShared.h"

std::shared_ptr<TargetTextCommand> TargetTextCommand::create(TextOperation operation) {
  try {
    return makeShared(new TargetTextCommand(std::move(operation)));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

std::shared_ptr<CommandBinding> makeTargetTextCommand(const AnyRef& target, TextOperation operation,
                                                      const std::u16string& text) {
  try {
    auto command = TargetTextCommand::create(std::move(operation));
    // create turns its own exceptions into null, so this check is what notices them.
    if (!command) return {};
    command->addTextArgument(text);
    return bindCommand(command, target);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

std::shared_ptr<CommandBinding> makeTargetPredicateCommand(const AnyRef& target, TargetPredicate operation) {
  try {
    return bindCommand(makeShared(new TargetPredicateCommand(std::move(operation))), target);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}
