/*
 * Tells whether the model differs from the store's current watermark and asks what to do with the
 * edits. Callers check hasUnsavedChanges first, because confirmClose itself does not compare. Yes
 * stores the values, No reloads the stored settings except the positions, and any other answer
 * keeps the dialog open.
 */
#include "WatermarkCloseQuestion.h"

#include "DataModel.h"
#include "WatermarkAddCoordinator.h"
#include "WatermarkMessages.h"
#include "WatermarkStore.h"
#include "WatermarkUpdateCoordinator.h"

namespace {

// A difference in these values alone does not count as an unsaved change.
bool isIdentity(const std::u16string& name) {
  return name == u"wmk_type" || name == u"wmk_nameid" || name == u"wmk_textid";
}

std::u16string wordingOrKey(MetaDataIF* metaData, const std::u16string& key) {
  const std::u16string text = watermarkWording(metaData, key);
  // A missing wording falls back to its key, so the box still shows some text.
  return text.empty() ? key : text;
}

}  // namespace

bool WatermarkCloseQuestion::hasUnsavedChanges() {
  if (!store_) return false;
  for (const auto& setting : store_->getCurrentSettings())
    if (!isIdentity(setting.first) && setting.second != getCurrentValue(setting.first)) return true;
  return false;
}

std::u16string WatermarkCloseQuestion::getCurrentValue(const std::u16string& name) {
  if (!model_) return {};
  ItemRecord item = model_->getItem(name);
  return item ? recordText(item->currentValue) : std::u16string();
}

int WatermarkCloseQuestion::confirmClose() {
  if (!store_) return kStayOpen;
  // The type decides both the question and the button used: a preset goes through add, anything
  // else through update.
  const bool preset = store_->getCurrentValue(u"wmk_type") == u"wmk_type_preset";
  const int answer = showWatermarkBox(
      window_, wordingOrKey(metaData_, preset ? u"wmk_closewarncommentadd" : u"wmk_closewarncommentupdate"),
      wordingOrKey(metaData_, u"wmk_closewarntitle"), MB_YESNOCANCEL);
  if (answer != IDYES && answer != IDNO) return kStayOpen;
  // The coordinator of the matching button, for this answer only.
  std::shared_ptr<WatermarkButtonCoordinator> button;
  if (preset)
    button = WatermarkAddCoordinator::create(u"Gui::PushButton::Add", model_, window_, metaData_, store_);
  else
    button = WatermarkUpdateCoordinator::create(u"Gui::PushButton::Update", model_, window_, metaData_, store_);
  if (!button) return kStayOpen;
  if (answer == IDNO) {
    button->loadSelected();
    return kDropped;
  }
  // A failed store keeps the dialog open and skips the reload, so the entered values remain in the
  // model.
  if (!button->storeValues()) return kStayOpen;
  button->loadSelected();
  return kSaved;
}
