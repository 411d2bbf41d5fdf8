// The coordinator of a picture that follows a feature: it watches the
// feature's value and disabled flag and draws the first stored picture of
// prefix_item_value[_disabled] (or without the value) that exists. Drawing
// coordinators of their own (machine picture, sketch) derive from it with
// two empty texts and paint into the kept picture box themselves.
#pragma once
#include <memory>
#include <string>

#include "Coordinator.h"

class ImageBoxComponent;

class ImageCoordinator : public Coordinator {
 public:
  // An empty item name stands for the coordinator's name; attached at once.
  static std::shared_ptr<ImageCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                  HWND window, const std::u16string& itemName,
                                                  const std::u16string& prefix);
  ImageCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND window, std::u16string itemName,
                   std::u16string prefix);

  void update() override { onValueChanged(); }
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override;
  std::u16string getClassName() override { return u"ImageCoordinator"; }
  // Keeps the first non-null box.
  virtual void setPictureBox(const std::shared_ptr<ImageBoxComponent>& box);

 private:
  std::u16string currentValue_;
  bool disabled_ = false;
  std::shared_ptr<ImageBoxComponent> pictureBox_;
  std::u16string itemName_;
  std::u16string prefix_;
};
