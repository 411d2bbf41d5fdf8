/*
 * Passes drawing calls on to an image box; without a box they do nothing and the DC is null.
 */
#include "ImagePreviewBox.h"

#include "ImageBoxComponent.h"

HDC ImagePreviewBox::getPaintDC() { return box_ ? box_->getPaintDC() : nullptr; }

void ImagePreviewBox::drawFromDC(HDC source, int width, int height, bool transparent) {
  if (box_) box_->drawBitmap(source, width, height, transparent);
}

void ImagePreviewBox::invalidate(bool erase) {
  if (box_) box_->invalidate(erase);
}
