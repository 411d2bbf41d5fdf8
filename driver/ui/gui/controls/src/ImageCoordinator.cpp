#include "ImageCoordinator.h"

#include <vector>

#include "DataModel.h"
#include "ImageBoxComponent.h"
#include "ItemRecord.h"

ImageCoordinator::ImageCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen,
                                   std::u16string itemName, std::u16string prefix)
    : Coordinator(name, std::move(model), screen),
      itemName_(itemName.empty() ? std::move(name) : std::move(itemName)),
      prefix_(std::move(prefix)) {}

std::shared_ptr<ImageCoordinator> ImageCoordinator::create(const std::u16string& name,
                                                           std::shared_ptr<DataModel> model, HWND screen,
                                                           const std::u16string& itemName,
                                                           const std::u16string& prefix) {
  return createCoordinator<ImageCoordinator>(name, std::move(model), screen, itemName, prefix);
}

void ImageCoordinator::setPictureBox(const std::shared_ptr<ImageBoxComponent>& box) {
  if (!box_) box_ = box;
}

void ImageCoordinator::onValueChanged() {
  try {
    ItemRecord item = model() ? model()->getItem(itemName_) : nullptr;
    if (!item) return;
    const bool disabled = item->disabled != 0;
    const std::u16string value = recordText(item->currentValue);
    if (disabled == disabled_ && value == currentValue_) return;
    disabled_ = disabled;
    currentValue_ = value;
    if (box_) box_->invalidate(true);
  } catch (...) {
  }
}

void ImageCoordinator::onNotify(int32_t, void*) {
  try {
    if (!box_) return;
    const std::u16string base = prefix_.empty() ? itemName_ : prefix_ + u"_" + itemName_;
    const std::u16string valued = base + u"_" + currentValue_;
    const std::vector<std::u16string> candidates =
        disabled_ ? std::vector<std::u16string>{valued + u"_disabled", base + u"_disabled", valued, base}
                  : std::vector<std::u16string>{valued, base};
    for (const std::u16string& candidate : candidates)
      if (box_->drawPicture(candidate, u"")) return;
  } catch (...) {
  }
}
