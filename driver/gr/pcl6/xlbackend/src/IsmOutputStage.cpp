// The output stage: the creator's outputs, with the stage hook around them.
#include "IsmFilterChain.h"

// Without a hook, or in mode 0, the result is 0 and the replacement stays null, so callers go on
// with the original record. The address of state_ is passed so that the hook can keep its own
// state between events.
int IsmOutputStage::hook(int32_t event, void* record, void** replacement, int32_t* rows) {
  if (!param_->hook || param_->mode == 0) {
    return 0;
  }
  return param_->hook(param_->user, &state_, event, record, replacement, rows);
}

// If the hook's state is still set when the stage goes, it gets one more end event.
IsmOutputStage::~IsmOutputStage() {
  if (state_ != 0) {
    hook(kIsmEventEnd, nullptr, nullptr, nullptr);
  }
}

bool IsmOutputStage::BeginImage(const IsmBeginImage* record) {
  if (!record) {
    return false;
  }
  // The hook is given a deep copy, so its changes reach the output without touching the caller's
  // record. It also fills rowsPerBlock_, which the block filter reads once BeginImage has
  // returned.
  IsmBeginImagePtr copy = ISM_CopyBeginImage(*record);
  rowsTaken_ = false;
  void* replacement = nullptr;
  bool ok = hook(kIsmEventBegin, &copy->record, &replacement, &rowsPerBlock_) != kIsmHookFailed;
  if (ok) {
    const IsmBeginImage& r = replacement ? *static_cast<IsmBeginImage*>(replacement) : copy->record;
    ok = param_->beginImage(param_->user, r.colourMapping, r.colourDepth, r.compression, uint8_t(r.rowAlignment),
                            r.sourceWidth, r.sourceHeight, r.x, r.y, r.width, r.height, uint8_t(r.flag),
                            r.hExtParam) != 0;
  }
  // Sent after the output call, since the replacement is in use until then, and also after a
  // failure, so each begin event is paired.
  const bool done = hook(kIsmEventBeginDone, nullptr, nullptr, nullptr) != kIsmHookFailed;
  return ok && done;
}

bool IsmOutputStage::TransferImage(const IsmTransferImage* record) {
  if (!record) {
    return false;
  }
  // The hook and the outputs only read the rows: the output is handed the
  // rows themselves, or the hook's replacement.
  IsmTransferImage seen = *record;
  void* replacement = nullptr;
  bool ok = hook(kIsmEventTransfer, &seen, &replacement, nullptr) != kIsmHookFailed;
  // Remembers that the hook accepted at least one block; without that, EndImage has no last block
  // to ask for.
  rowsTaken_ = rowsTaken_ || ok;
  if (ok) {
    const IsmTransferImage& r = replacement ? *static_cast<IsmTransferImage*>(replacement) : *record;
    // A replacement without rows means there is nothing to send now; that counts as success.
    if (r.pucSourceImageData) {
      ok =
          param_->transferImage(param_->user, r.startLine, r.lineCount, r.ulBlockByteLength, r.pucSourceImageData) != 0;
    }
  }
  const bool done = hook(kIsmEventTransferDone, nullptr, nullptr, nullptr) != kIsmHookFailed;
  return ok && done;
}

// Asks the hook for the rows it still keeps. There is no caller's record to fall back on here, so
// without a replacement nothing is sent.
bool IsmOutputStage::finish() {
  void* replacement = nullptr;
  bool ok = hook(kIsmEventFinish, nullptr, &replacement, nullptr) != kIsmHookFailed;
  const auto block = static_cast<const IsmTransferImage*>(replacement);
  if (ok && block && block->pucSourceImageData) {
    ok = param_->transferImage(param_->user, block->startLine, block->lineCount, block->ulBlockByteLength,
                               block->pucSourceImageData) != 0;
  }
  const bool done = hook(kIsmEventTransferDone, nullptr, nullptr, nullptr) != kIsmHookFailed;
  return ok && done;
}

bool IsmOutputStage::EndImage() {
  // An image whose rows the hook took in sends its last block first, when
  // any rows came.
  const bool finished = !ISM_RowsFed(rowsPerBlock_) || !rowsTaken_ || finish();
  rowsPerBlock_ = 0;
  rowsTaken_ = false;
  // The end event and endImage run whatever happened before, and the results are combined
  // afterwards, so a failed last block still leaves the image closed.
  const bool hooked = hook(kIsmEventEnd, nullptr, nullptr, nullptr) != kIsmHookFailed;
  const bool ended = param_->endImage(param_->user) != 0;
  return finished && hooked && ended;
}
