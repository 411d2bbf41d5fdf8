// The coordinator of the settings sketch: it watches the features that shape
// the printed result, repaints its picture box when one of their values or
// either paper size changed, and paints the sketch through the output-image
// library on a canvas of the box's size filled with the library's
// background colour.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Coordinator.h"
#include "OutputImageBinding.h"

class CriticalSection;
class ImageBoxComponent;
class ShortcutModel;

class ConfigSkecthCoordinator : public Coordinator {
 public:
  using PaperSize = std::pair<int32_t, int32_t>;

  // Attached to the model; running out of memory is thrown on, any other
  // failure answers an empty reference. module names the folder and ini of
  // the output-image library.
  static std::shared_ptr<ConfigSkecthCoordinator> create(const std::u16string& name, CriticalSection* lock,
                                                         std::shared_ptr<DataModel> model, HWND window,
                                                         std::shared_ptr<ShortcutModel> shortcutModel,
                                                         HMODULE module = GetThisModuleHandle());
  ConfigSkecthCoordinator(const std::u16string& name, CriticalSection* lock, std::shared_ptr<DataModel> model,
                          HWND window, std::shared_ptr<ShortcutModel> shortcutModel, HMODULE module);

  // Binds the output-image library (again, until it is bound).
  void update() override;
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override;
  std::u16string getClassName() override { return u"ConfigSkecthCoordinator"; }
  // Keeps the first non-null box.
  virtual void setComponent(const std::shared_ptr<ImageBoxComponent>& component);

  // The watched features, in the order they are read.
  static const std::vector<std::u16string>& featureNames();
  const OutputImageBinding::Settings& currentValues() const { return currentValues_; }
  const std::shared_ptr<OutputImageBinding>& binding() const { return binding_; }

 private:
  OutputImageBinding::Settings currentValues_;
  OutputImageBinding::Settings previousValues_;
  PaperSize documentSize_{0, 0};
  PaperSize printSize_{0, 0};
  PaperSize previousDocumentSize_{0, 0};
  PaperSize previousPrintSize_{0, 0};
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::shared_ptr<ImageBoxComponent> component_;
  std::shared_ptr<ShortcutModel> shortcutModel_;
  std::shared_ptr<OutputImageBinding> binding_;
  CriticalSection* lock_;
  HMODULE module_;
};
