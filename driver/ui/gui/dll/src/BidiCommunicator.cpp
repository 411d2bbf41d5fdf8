/*
 * Queries the device through the data model, with a modeless dialog shown for the duration.
 * Commands are chained per event number by setCommand; run raises event 0 before the query and
 * event 1 after it. The steps are guarded separately, so a failing query still leads to event 1
 * and to the closing of the dialog.
 */
#include "BidiCommunicator.h"

#include "Command.h"
#include "DataModel.h"
#include "SubDialog.h"

std::shared_ptr<BidiCommunicator> BidiCommunicator::create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                           HWND window, std::shared_ptr<SubDialog> dialog) {
  return createCoordinator<BidiCommunicator>(name, std::move(model), window, std::move(dialog));
}

BidiCommunicator::~BidiCommunicator() {
  commands_.clear();
  dialog_.reset();
}

void BidiCommunicator::setCommand(int32_t event, std::shared_ptr<CommandBinding> binding) {
  if (!binding) return;
  auto& chain = commands_[event];
  if (chain)
    chain->append(std::move(binding));
  else
    chain = std::move(binding);
}

void BidiCommunicator::raiseEvent(int32_t event) {
  const auto found = commands_.find(event);
  if (found != commands_.end() && found->second) found->second->execute();
}

void BidiCommunicator::run() {
  bool started = false;
  // Stays -1 when there is no model or when event 0 throws before the query is reached.
  lastStatus_ = -1;
  try {
    if (dialog_) dialog_->showModeless();
    if (model()) {
      started = true;
      raiseEvent(0);
      lastStatus_ = model()->updateFromDevice();
    }
  } catch (...) {
  }
  // Whatever became of the query, what event 0 began (a screen kept busy)
  // ends with event 1.
  try {
    if (started) raiseEvent(1);
  } catch (...) {
  }
  try {
    if (dialog_) dialog_->closeModeless();
  } catch (...) {
  }
}
