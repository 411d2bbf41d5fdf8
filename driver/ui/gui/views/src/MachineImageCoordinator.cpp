/*
 * Draws a picture of the machine that follows its options and tray settings. onValueChanged
 * gathers these and the model name into settings_, replaces drawing_ when the model changes and
 * invalidates the box when anything differs. onNotify later paints from settings_ and drawing_
 * without reading the data model.
 */
#include "MachineImageCoordinator.h"

#include <new>
#include <stdexcept>

#include "DataModel.h"
#include "DriverInfo.h"
#include "ImageBoxComponent.h"
#include "MachineImagePainting.h"
#include "MakeShared.h"

MachineImageCoordinator::MachineImageCoordinator(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                 HWND window, std::shared_ptr<DriverInfo> driverInfo,
                                                 bool displaySelectedTray)
    : ImageCoordinator(name, std::move(model), window, u"", u""),
      driverInfo_(std::move(driverInfo)),
      displaySelectedTray_(displaySelectedTray) {}

std::shared_ptr<MachineImageCoordinator> MachineImageCoordinator::create(const std::u16string& name,
                                                                         std::shared_ptr<DataModel> model, HWND window,
                                                                         std::shared_ptr<DriverInfo> driverInfo,
                                                                         bool displaySelectedTray) {
  // Driver information is required because createDrawing takes its file paths from it; without it
  // the caller gets null instead of an exception.
  if (!driverInfo) return {};
  try {
    auto coordinator = makeShared(
        new MachineImageCoordinator(name, std::move(model), window, std::move(driverInfo), displaySelectedTray));
    // attach comes after initialize succeeds, so a coordinator that failed to initialise is not
    // attached.
    if (!coordinator->initialize()) throw std::runtime_error("Initialize faled : MachineImageCoordinator");
    coordinator->attach();
    return coordinator;
  } catch (const std::bad_alloc&) {
    // Running out of memory keeps its own exception type; other standard exceptions leave as
    // runtime_error with the same message.
    throw;
  } catch (const std::exception& error) {
    throw std::runtime_error(error.what());
  }
}

void MachineImageCoordinator::setPictureBox(const std::shared_ptr<ImageBoxComponent>& box) {
  // The base class gets the box as well, while box_ keeps the first non-null one for the painting
  // done here.
  ImageCoordinator::setPictureBox(box);
  if (!box_ && box) box_ = box;
}

// A missing model or item gives an empty text, so buildTrayModes needs no check of its own for
// either.
std::u16string MachineImageCoordinator::getFeatureValue(const std::u16string& name) {
  const ItemRecord item = model() ? model()->getItem(name) : nullptr;
  return item ? recordText(item->currentValue) : std::u16string();
}

std::shared_ptr<MachineImageDrawing> MachineImageCoordinator::createDrawing(
    const std::u16string& modelName, const std::shared_ptr<DriverInfo>& driverInfo) {
  if (modelName.empty() || !driverInfo) return {};
  return MachineImageDrawing::create(driverInfo->getModuleConfigPath(u"MachineImage_FileName", u"ui_scope"),
                                     driverInfo->getModuleConfigPath(u"Archive_FileName", u"common_scope"), modelName);
}

void MachineImageCoordinator::onValueChanged() {
  try {
    if (!model()) return;
    OptionValueMap options;
    // Options without an item are left out of the map instead of being entered with an empty
    // value.
    for (const std::u16string& name : model()->getOptionNames())
      if (const ItemRecord item = model()->getItem(name)) options[name] = recordText(item->currentValue);
    TrayModeMap trays =
        MachineImageSettings::buildTrayModes([this](const std::u16string& name) { return getFeatureValue(name); });
    // refresh must run before modelChanged and hasChanged are asked, since they report on the
    // settings it has just taken in.
    settings_.refresh(std::move(options), std::move(trays), model()->getModelName());
    if (settings_.modelChanged()) {
      // The old drawing is dropped first, so if creating the new one throws, no picture of the
      // previous model remains to be painted.
      drawing_.reset();
      drawing_ = createDrawing(settings_.modelName(), driverInfo_);
    }
    if (box_ && settings_.hasChanged()) box_->invalidate(true);
  } catch (...) {
  }
}

void MachineImageCoordinator::onNotify(int32_t, void*) {
  try {
    // Nothing is painted until a box is set and a valid drawing exists for the model.
    if (!box_ || !drawing_ || !drawing_->isValid()) return;
    paintMachineImage(
        box_->getPaintDC(), drawing_.get(), settings_.optionValues(), settings_.trayModes(), displaySelectedTray_,
        [this](HDC memory, int32_t width, int32_t height) { box_->drawBitmap(memory, width, height, true); });
  } catch (...) {
  }
}
