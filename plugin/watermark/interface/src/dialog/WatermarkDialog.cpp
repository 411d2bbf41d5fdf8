#include "WatermarkDialog.h"

#include "InputChecker.h"
#include "WatermarkCloseQuestion.h"
#include "WatermarkStore.h"

bool WatermarkDialog::pressOk() {
  try {
    if (!inputChecker() || !inputChecker()->check(true)) return false;
    WatermarkCloseQuestion question(dataModel(), getWindow(), metaData(), store_);
    if (question.hasUnsavedChanges()) {
      const int answer = question.confirmClose();
      if (answer != WatermarkCloseQuestion::kSaved && answer != WatermarkCloseQuestion::kDropped) return false;
    }
    if (store_) store_->save();
    // Ends the dialog, drops the storage state of the run and marks the
    // property page changed.
    return SubDialog::pressOk();
  } catch (...) {
    return false;
  }
}

void WatermarkDialog::pressCancel() {
  try {
    if (store_) store_->revert();
  } catch (...) {
  }
  SubDialog::pressCancel();
}
