/*
 * Registers a coordinator with its model; a shared pointer must already own it.
 */
#include "Coordinator.h"

#include "DataModel.h"

void Coordinator::attach() {
  try {
    if (!model_) return;
    std::shared_ptr<Coordinator> self = weak_from_this().lock();
    if (self) model_->addListener(self);
  } catch (...) {
  }
}
