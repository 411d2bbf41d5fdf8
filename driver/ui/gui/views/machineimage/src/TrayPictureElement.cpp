/*
 * Holds the picture for one kind of tray use and draws it only when that kind is in the tray's
 * mode list. The kind doubles as the element's name, so it must be spelled like the mode texts.
 */
#include "TrayPictureElement.h"

#include <algorithm>

#include "MakeShared.h"

TrayPictureElement::TrayPictureElement(PictureBytes picture, std::u16string kind)
    : MachineImageElement(std::move(picture)), name_(std::move(kind)) {}

TrayPictureElement::~TrayPictureElement() = default;

std::shared_ptr<TrayPictureElement> TrayPictureElement::create(PictureBytes picture, const std::u16string& kind) {
  auto element = makeShared(new TrayPictureElement(std::move(picture), kind));
  element->prepare();
  return element;
}

// False means either that the kind is not listed or that drawing failed; the two cannot be told
// apart.
bool TrayPictureElement::drawIfListed(HDC dc, POINT at, const TrayModeList& modes, int32_t rotation) const {
  if (!isListed(modes)) return false;
  return draw(dc, at, rotation, true);
}

std::u16string TrayPictureElement::getName() const { return name_; }

bool TrayPictureElement::isListed(const TrayModeList& modes) const {
  return std::find(modes.begin(), modes.end(), name_) != modes.end();
}
