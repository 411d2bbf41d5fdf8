// Commands bound to operations of other objects: a text command calls an
// operation of its target with a text fixed when it is made (a screen
// opening a named sub-dialog); a predicate command answers its operation's
// truth value, so a chain behind it stops when the operation says false.
#pragma once
#include <memory>
#include <string>

#include "Command.h"

class TargetTextCommand : public TextFunctionCommand {
 public:
  // Allocation failures are thrown on; any other failure gives an empty reference.
  static std::shared_ptr<TargetTextCommand> create(TextOperation operation);
  using TextFunctionCommand::TextFunctionCommand;
};

// A binding that calls the operation on the target (held weakly) with the text.
std::shared_ptr<CommandBinding> makeTargetTextCommand(const AnyRef& target, TextOperation operation,
                                                      const std::u16string& text);
// A binding that answers the operation's result while the target lives, false after.
std::shared_ptr<CommandBinding> makeTargetPredicateCommand(const AnyRef& target, TargetPredicate operation);
