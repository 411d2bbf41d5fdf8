/*
 * Ties the machine picture together at its root: the base machine's picture, the two side chains
 * hung on its joints and the chain of common options placed relative to it. Drawing is split into
 * two passes that walk the same chains from the same points, first the pictures and then the tray
 * marks. The tray pass has to come second, because the base picture is drawn opaque and would
 * cover marks painted before it.
 */
#include "BaseMachineElement.h"

#include "MakeShared.h"

BaseMachineElement::BaseMachineElement(PictureBytes picture, const std::u16string& unitName, TrayList trays,
                                       POINT position, int32_t leftJoint, int32_t rightJoint,
                                       std::shared_ptr<CommonOptionElement> commonChain,
                                       std::shared_ptr<OptionElement> leftChain,
                                       std::shared_ptr<OptionElement> rightChain)
    : MachineUnitElement(std::move(picture), unitName, std::move(trays)),
      position_(position),
      leftJoint_(leftJoint),
      rightJoint_(rightJoint),
      commonChain_(std::move(commonChain)),
      leftChain_(std::move(leftChain)),
      rightChain_(std::move(rightChain)) {}

BaseMachineElement::~BaseMachineElement() = default;

std::shared_ptr<BaseMachineElement> BaseMachineElement::create(PictureBytes picture, const std::u16string& unitName,
                                                               TrayList trays, POINT position, int32_t leftJoint,
                                                               int32_t rightJoint,
                                                               std::shared_ptr<CommonOptionElement> commonChain,
                                                               std::shared_ptr<OptionElement> leftChain,
                                                               std::shared_ptr<OptionElement> rightChain) {
  auto element =
      makeShared(new BaseMachineElement(std::move(picture), unitName, std::move(trays), position, leftJoint, rightJoint,
                                        std::move(commonChain), std::move(leftChain), std::move(rightChain)));
  // The answer is not looked at, so an element is returned even for a picture that could not be
  // prepared; its size is then (0, 0).
  element->prepare();
  return element;
}

bool BaseMachineElement::drawMachine(HDC dc, const OptionValueMap& values) const {
  // The base goes first and untransparent, as the background for everything else; when it fails,
  // no option is drawn.
  if (!draw(dc, position_, 0, false)) return false;
  bool answer = true;
  // Joints are x offsets from the base picture's left edge, and y stays that of the base: with
  // position (100, 50) and a left joint of 10, the chain starts at (110, 50).
  if (leftChain_) answer = leftChain_->drawChain(dc, POINT{position_.x + leftJoint_, position_.y}, values);
  if (rightChain_) answer = rightChain_->drawChain(dc, POINT{position_.x + rightJoint_, position_.y}, values);
  // Common options get the plain base position, since their own rules supply the offset; coming
  // last, they lie over the side options where they overlap.
  if (commonChain_) answer = commonChain_->drawChain(dc, position_, values);
  return answer;
}

bool BaseMachineElement::drawTrays(HDC dc, const OptionValueMap& values, const TrayModeMap& trayModes) const {
  // Start points must match those of drawMachine, or the marks would miss the trays in the
  // pictures.
  paintTrays(dc, position_, trayModes, values);
  if (leftChain_) leftChain_->drawChainTrays(dc, POINT{position_.x + leftJoint_, position_.y}, values, trayModes);
  if (rightChain_) rightChain_->drawChainTrays(dc, POINT{position_.x + rightJoint_, position_.y}, values, trayModes);
  if (commonChain_) commonChain_->drawChainTrays(dc, position_, values, trayModes);
  return true;
}
