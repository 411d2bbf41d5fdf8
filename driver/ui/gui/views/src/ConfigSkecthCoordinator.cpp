/*
 * Keeps a picture in step with a fixed list of feature values. onValueChanged copies the model's
 * values and two paper sizes into the current members, compares them with the previous copies and
 * invalidates the image box on a difference. onNotify paints from those same members instead of
 * asking the model again. The drawing goes through binding_, which update creates; until then a
 * cleared canvas is shown. The image box must arrive through setComponent before anything can be
 * painted.
 */
#include "ConfigSkecthCoordinator.h"

#include "DataModel.h"
#include "ImageBoxComponent.h"
#include "SketchCanvas.h"

// The lock is held as a raw pointer and used later by update, so its owner must keep it alive
// until then.
ConfigSkecthCoordinator::ConfigSkecthCoordinator(const std::u16string& name, CriticalSection* lock,
                                                 std::shared_ptr<DataModel> model, HWND window,
                                                 std::shared_ptr<ShortcutModel> shortcutModel, HMODULE module)
    : Coordinator(name, std::move(model), window),
      shortcutModel_(std::move(shortcutModel)),
      lock_(lock),
      module_(module) {}

std::shared_ptr<ConfigSkecthCoordinator> ConfigSkecthCoordinator::create(const std::u16string& name,
                                                                         CriticalSection* lock,
                                                                         std::shared_ptr<DataModel> model, HWND window,
                                                                         std::shared_ptr<ShortcutModel> shortcutModel,
                                                                         HMODULE module) {
  return createCoordinator<ConfigSkecthCoordinator>(name, lock, std::move(model), window, std::move(shortcutModel),
                                                    module);
}

// Built on the first call and shared afterwards, so the returned reference stays valid. A feature
// missing from this list neither reaches the drawing nor triggers a repaint.
const std::vector<std::u16string>& ConfigSkecthCoordinator::featureNames() {
  static const std::vector<std::u16string> names{u"orientation",
                                                 u"duplex",
                                                 u"booklet",
                                                 u"printsize",
                                                 u"documentsize",
                                                 u"punch",
                                                 u"staple",
                                                 u"colorbw",
                                                 u"rotated",
                                                 u"layout",
                                                 u"pageorder",
                                                 u"drawframeborder",
                                                 u"zoomvalue",
                                                 u"printon",
                                                 u"custompapersize_width_mm",
                                                 u"custompapersize_length_mm",
                                                 u"custompapersize_width_inch",
                                                 u"custompapersize_length_inch",
                                                 u"reduceenlarge"};
  return names;
}

void ConfigSkecthCoordinator::setComponent(const std::shared_ptr<ImageBoxComponent>& component) {
  // The first non-null component wins; later calls and null are ignored.
  if (!component_ && component) component_ = component;
}

void ConfigSkecthCoordinator::update() {
  try {
    // Created once and kept. If creation throws or yields nothing, binding_ stays empty and the
    // next update tries again.
    if (!binding_) binding_ = makeOutputImageBinding(lock_, module_);
  } catch (...) {
  }
}

void ConfigSkecthCoordinator::onValueChanged() {
  try {
    if (!model()) return;
    for (const std::u16string& name : featureNames()) {
      const ItemRecord item = model()->getItem(name);
      // A feature the model doesn't have is skipped, which leaves the value stored for it earlier
      // in currentValues_.
      if (!item) continue;
      const std::u16string value = recordText(item->currentValue);
      currentValues_[name] = value;
      // The paint call takes these two sizes as numbers besides the text. Comparing them
      // separately below means that a size whose dimensions change under an unchanged name still
      // causes a repaint.
      if (name == u"documentsize") documentSize_ = model()->getPaperSize(value, 0);
      if (name == u"printsize") printSize_ = model()->getPaperSize(value, 0);
    }
    const bool changed =
        currentValues_ != previousValues_ || documentSize_ != previousDocumentSize_ || printSize_ != previousPrintSize_;
    if (changed && component_) component_->invalidate(true);
    previousValues_ = currentValues_;
    previousDocumentSize_ = documentSize_;
    previousPrintSize_ = printSize_;
  } catch (...) {
  }
}

void ConfigSkecthCoordinator::onNotify(int32_t, void*) {
  try {
    if (!component_) return;
    HDC paintDc = component_->getPaintDC();
    if (!paintDc) return;
    // The client area is measured on the first paint and the result reused; it is measured again
    // only while both sides are still zero.
    if (width_ == 0 && height_ == 0) {
      RECT rect{};
      GetClientRect(component_->getHwnd(), &rect);
      width_ = rect.right - rect.left;
      height_ = rect.bottom - rect.top;
    }
    // Drawing goes to an off-screen canvas first and is handed to the component in one step at the
    // end.
    SketchCanvas canvas(width_, height_);
    if (!canvas.create(paintDc)) return;
    // The library paints over the background colour it expects.
    canvas.clear();
    if (binding_) {
      // The size pairs are copied into plain arrays, with first at index 0 and second at index 1,
      // for the paint call.
      const int32_t documentSize[2] = {documentSize_.first, documentSize_.second};
      const int32_t printSize[2] = {printSize_.first, printSize_.second};
      binding_->paint(currentValues_, documentSize, printSize, canvas.dc());
    }
    component_->drawBitmap(canvas.dc(), width_, height_, true);
  } catch (...) {
  }
}
