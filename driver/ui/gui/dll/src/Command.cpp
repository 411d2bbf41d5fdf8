/*
 * Implements the commands a screen definition can attach to an event and the functions that
 * produce them. A function's call wraps an operation in a command and binds it to a target;
 * arguments are added to the command afterwards, and execute passes both to the operation.
 * Bindings form a singly linked chain, run in order until one reports false.
 */
#include "Command.h"

#include <new>

#include "Coordinator.h"
#include "ScreenComponent.h"
#include "MakeShared.h"

// Positions count arguments of all types: with the arguments 5 and "A", index 0 gives null because
// it holds no text, and index 1 gives "A".
const std::u16string* Command::textArgument(size_t index) const {
  if (index >= arguments_.size()) return nullptr;
  return std::get_if<std::u16string>(&arguments_[index]);
}

bool TextPairFunctionCommand::execute(const AnyRef& target) {
  const std::u16string* first = textArgument(0);
  const std::u16string* second = textArgument(1);
  if (!operation_ || !target || !first || !second) return false;
  operation_(target, *first, *second);
  return true;
}

bool TextFunctionCommand::execute(const AnyRef& target) {
  const std::u16string* first = textArgument(0);
  if (!operation_ || !target || !first) return false;
  operation_(target, *first);
  return true;
}

bool TargetCommand::execute(const AnyRef& target) {
  if (!operation_ || !target) return false;
  operation_(target);
  return true;
}

bool TargetPredicateCommand::execute(const AnyRef& target) {
  if (!operation_ || !target) return false;
  return operation_(target);
}

// Walks to the end of the chain first, so a binding that already has followers is attached with
// them. Appending a binding to a chain it is already part of would close a loop.
void CommandBinding::append(std::shared_ptr<CommandBinding> binding) {
  CommandBinding* last = this;
  while (last->next_) last = last->next_.get();
  last->next_ = std::move(binding);
}

void CommandBinding::execute() {
  for (CommandBinding* link = this; link; link = link->next_.get())
    if (!link->invoke()) return;
}

// The target is held weakly, so a binding does not keep it alive; the lock keeps it for the length
// of the call. A target that is gone counts as failure and so ends the chain.
bool TargetCommandBinding::invoke() {
  AnyRef target = target_.lock();
  if (!target || !command()) return false;
  return command()->execute(target);
}

// Running out of memory goes on to the caller; any other failure gives an empty binding.
std::shared_ptr<CommandBinding> bindCommand(std::shared_ptr<Command> command, const AnyRef& target) {
  try {
    return makeShared(new TargetCommandBinding(std::move(command), target));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

namespace {

template <class C, class Op>
AnyRef makeBinding(const Op& operation, const AnyRef& target) {
  return bindCommand(makeShared(new C(operation)), target);
}

// The object of the class attached to the target component.
AnyRef attachedObject(const AnyRef& target, const std::u16string& className) {
  if (!target) return {};
  // The cast is unchecked, so functions of the attached kinds may be registered just for types
  // whose objects are ScreenComponents.
  return static_cast<ScreenComponent*>(target.get())->findOwner(className, u"");
}

}  // namespace

AnyRef TextPairFunction::call(const AnyRef& target) { return makeBinding<TextPairFunctionCommand>(operation_, target); }

AnyRef TextFunction::call(const AnyRef& target) { return makeBinding<TextFunctionCommand>(operation_, target); }

AnyRef MemberFunction::call(const AnyRef& target) { return makeBinding<TargetCommand>(operation_, target); }

// The operation receives the attached object, not the component named in the definition. If no
// such object is found, a binding is still made, and invoking it fails.
AnyRef AttachedMemberFunction::call(const AnyRef& target) {
  return makeBinding<TargetCommand>(operation_, attachedObject(target, className_));
}

AnyRef AttachedPredicateFunction::call(const AnyRef& target) {
  return makeBinding<TargetPredicateCommand>(operation_, attachedObject(target, className_));
}
