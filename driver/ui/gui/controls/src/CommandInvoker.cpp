/*
 * Runs chains of commands when a coordinator is notified. CommandInvoker has a single chain and
 * runs it on every notification; CommandSwitcher keeps one chain per value and chooses by the
 * current value of the model item that bears its own name. The arguments of onNotify are ignored,
 * and neither onNotify nor addCommand lets an exception out.
 */
#include "CommandInvoker.h"

#include <stdexcept>

#include "Command.h"
#include "DataModel.h"
#include "ItemRecord.h"

namespace {

// Appends the binding at the end of the chain, or starts the chain with it.
void chain(std::shared_ptr<CommandBinding>& head, const std::shared_ptr<CommandBinding>& binding) {
  if (!binding) throw std::invalid_argument("command is NULL");
  if (head)
    head->append(binding);
  else
    head = binding;
}

}  // namespace

std::shared_ptr<CommandInvoker> CommandInvoker::create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                       std::shared_ptr<CommandBinding> command) {
  return createCoordinator<CommandInvoker>(name, std::move(model), std::move(command));
}

void CommandInvoker::onNotify(int32_t, void*) {
  try {
    if (command_) command_->execute();
  } catch (...) {
  }
}

void CommandInvoker::addCommand(const std::shared_ptr<CommandBinding>& binding) {
  try {
    chain(command_, binding);
  } catch (...) {
  }
}

std::shared_ptr<CommandSwitcher> CommandSwitcher::create(const std::u16string& feature,
                                                         std::shared_ptr<DataModel> model) {
  return createCoordinator<CommandSwitcher>(feature, std::move(model));
}

void CommandSwitcher::addCommand(const std::u16string& value, const std::shared_ptr<CommandBinding>& binding) {
  try {
    // Tested before commands_[value] is touched, because operator[] would leave an empty entry
    // that onNotify would find in place of "otherwise".
    if (!binding) throw std::invalid_argument("command is NULL");
    chain(commands_[value], binding);
  } catch (...) {
  }
}

void CommandSwitcher::onNotify(int32_t, void*) {
  try {
    ItemRecord item = model() ? model()->getItem(name()) : nullptr;
    if (!item) return;
    auto found = commands_.find(recordText(item->currentValue));
    // With chains for "on" and "otherwise", the value "off" runs "otherwise". A missing item has
    // already returned above and runs nothing.
    if (found == commands_.end()) found = commands_.find(u"otherwise");
    if (found != commands_.end() && found->second) found->second->execute();
  } catch (...) {
  }
}
