/*
 * Decides whether a print job needs dialogs, runs them and records under the job id whether the
 * job may go on. check() has to come before run(): it creates item_, fills neededKinds_ and keeps
 * the metaData pointer, which must stay valid until run() has finished. The outcome is passed on
 * through the storage, not as a return value.
 */
#include "PopupControl.h"

#include <new>

#include "MakeShared.h"
#include "PondaStorageIF.h"
#include "PopupJobCodeItem.h"
#include "PopupKind.h"

std::shared_ptr<PopupControl> PopupControl::create(const PondaEnvironment& environment, PondaStorageIF* storage) {
  try {
    if (!storage) return nullptr;
    PopupControl* control = new (std::nothrow) PopupControl(environment, storage);
    if (!control) ThrowBadAllocation("Bad Allocation : PopupControl.");
    return std::shared_ptr<PopupControl>(control);
  } catch (...) {
    return nullptr;
  }
}

bool PopupControl::check(PrinterHandle* printer, MetaDataIF* metaData) {
  try {
    metaData_ = metaData;
    // Cleared before the item is created, so that a failure below doesn't leave the kinds of an
    // earlier check for run().
    neededKinds_.clear();
    item_ = PopupJobCodeItem::create(environment_, printer, storage_, metaData);
    if (!item_) ThrowBadAllocation("Bad Allocation : PopupJobCodeItem.");
    neededKinds_ = item_->neededKinds();
    return !neededKinds_.empty();
  } catch (...) {
    return false;
  }
}

void PopupControl::run(const std::u16string& jobId) {
  try {
    if (jobId.empty()) return;
    storage_->purgeStaleJobRecords(jobId);
    bool proceed = true;
    if (!neededKinds_.empty() && item_) {
      // Cancelled until every dialog was confirmed: a run that ends early
      // leaves the job refused.
      storage_->writePopupResult(jobId, false);
      proceed = runKinds(jobId);
    }
    // A job that needs no dialog is recorded as confirmed. An exception in runKinds skips this
    // line, and the false written before it stands.
    storage_->writePopupResult(jobId, proceed);
  } catch (...) {
  }
}

bool PopupControl::runKinds(const std::u16string& jobId) {
  // Prefilling comes first so that the dialogs open with the kept values; serializing comes after
  // them to pick up what was entered.
  item_->prefill();
  std::vector<std::unique_ptr<PopupKind>> kinds =
      PopupKind::createList(neededKinds_, item_, environment_.dialogs.get());
  bool proceed = true;
  for (const std::unique_ptr<PopupKind>& kind : kinds) {
    kind->run(metaData_, proceed);
    // The first refusal ends the run: later dialogs don't appear and no code data is written.
    if (!proceed) return false;
  }
  std::vector<BYTE> bytes;
  item_->serialize(bytes);
  item_->storeCurrent(bytes);
  // The job's own code data; a write that fails leaves the job refused.
  return storage_->writeCodeData(jobId, bytes);
}
