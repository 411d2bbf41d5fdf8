/*
 * Measures label texts and binds commands to their targets for the agent factories.
 */
#include "FactoryHelpers.h"

#include <new>

#include "Command.h"
#include "MakeShared.h"
#include "StringUtil.h"

int32_t labelHeight(const std::u16string& text) {
  const size_t lines = SplitString(text, u"\n", true).size();
  // Two lines give 2 * 13 + 1 = 27; a text without lines counts as one and gives 14.
  return static_cast<int32_t>(lines < 1 ? 1 : lines) * 13 + 1;
}

std::shared_ptr<CommandBinding> makeTargetCommandOn(const std::shared_ptr<void>& target,
                                                    std::function<void(const std::shared_ptr<void>&)> operation) {
  try {
    return bindCommand(makeShared(new TargetCommand(std::move(operation))), target);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    // Callers must expect an empty binding.
    return {};
  }
}
