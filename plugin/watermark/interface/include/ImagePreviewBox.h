// The watermark preview's picture box on the screen: a framework image box
// whose owner (the preview) draws it.
#pragma once

#include <memory>

#include "WatermarkPreviewBox.h"

class ImageBoxComponent;

class ImagePreviewBox : public WatermarkPreviewBox {
 public:
  explicit ImagePreviewBox(std::shared_ptr<ImageBoxComponent> box) : box_(std::move(box)) {}
  HDC getPaintDC() override;
  void drawFromDC(HDC source, int width, int height, bool transparent) override;
  void invalidate(bool erase) override;

 private:
  std::shared_ptr<ImageBoxComponent> box_;
};
