// The coordinator of a picture that follows a feature: it draws
// prefix_item_value (with "_disabled" variants while the feature is
// disabled) into its picture box and repaints the box when the value or the
// disabled flag changes.
#pragma once
#include <memory>
#include <string>

#include "Coordinator.h"

class ImageBoxComponent;

class ImageCoordinator : public Coordinator {
 public:
  // An empty item name is the coordinator's own name.
  static std::shared_ptr<ImageCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                  HWND screen, const std::u16string& itemName,
                                                  const std::u16string& prefix);
  ImageCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen, std::u16string itemName,
                   std::u16string prefix);

  void update() override { onValueChanged(); }
  // The box asks to be drawn: the first picture of the candidates it can draw.
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override;
  std::u16string getClassName() override { return u"ImageCoordinator"; }
  // Keeps the first box given.
  virtual void setPictureBox(const std::shared_ptr<ImageBoxComponent>& box);

 private:
  std::u16string currentValue_;
  bool disabled_ = false;
  std::shared_ptr<ImageBoxComponent> box_;
  std::u16string itemName_;
  std::u16string prefix_;
};
