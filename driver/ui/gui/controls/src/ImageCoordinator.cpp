/*
 * Keeps a picture box in step with one item of the data model. A value change only records the new
 * value and disabled flag and invalidates the box; the drawing happens later, when the box is
 * painted and calls onNotify(). That method tries picture names from the most specific to the most
 * general until one can be drawn.
 */
#include "ImageCoordinator.h"

#include "DataModel.h"
#include "ImageBoxComponent.h"

ImageCoordinator::ImageCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND window,
                                   std::u16string itemName, std::u16string prefix)
    : Coordinator(std::move(name), std::move(model), window),
      itemName_(std::move(itemName)),
      prefix_(std::move(prefix)) {
  // The parameter hides the name() method and has been moved from, hence this->.
  if (itemName_.empty()) itemName_ = this->name();
}

std::shared_ptr<ImageCoordinator> ImageCoordinator::create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                           HWND window, const std::u16string& itemName,
                                                           const std::u16string& prefix) {
  return createCoordinator<ImageCoordinator>(name, std::move(model), window, itemName, prefix);
}

void ImageCoordinator::setPictureBox(const std::shared_ptr<ImageBoxComponent>& box) {
  // The first box stays; null and later boxes are ignored.
  if (!pictureBox_ && box) pictureBox_ = box;
}

void ImageCoordinator::onValueChanged() {
  try {
    if (!model()) return;
    const ItemRecord item = model()->getItem(itemName_);
    if (!item) return;
    const bool disabled = item->disabled != 0;
    const std::u16string value = recordText(item->currentValue);
    // Unchanged values cause no repaint, which avoids flicker.
    if (disabled == disabled_ && value == currentValue_) return;
    disabled_ = disabled;
    currentValue_ = value;
    if (pictureBox_) pictureBox_->invalidate(true);
  } catch (...) {
  }
}

void ImageCoordinator::onNotify(int32_t, void*) {
  try {
    if (!pictureBox_) return;
    const std::u16string base = prefix_.empty() ? itemName_ : prefix_ + u"_" + itemName_;
    const std::u16string valued = base + u"_" + currentValue_;
    const std::u16string plain[] = {valued, base};
    // With prefix "p", item "i" and value "v" the order is "p_i_v_disabled", "p_i_disabled",
    // "p_i_v", "p_i": looking disabled matters more than showing the exact value.
    const std::u16string withDisabled[] = {valued + u"_disabled", base + u"_disabled", valued, base};
    if (disabled_) {
      for (const std::u16string& candidate : withDisabled)
        if (pictureBox_->drawPicture(candidate, u"")) return;
    } else {
      for (const std::u16string& candidate : plain)
        if (pictureBox_->drawPicture(candidate, u"")) return;
    }
  } catch (...) {
  }
}
