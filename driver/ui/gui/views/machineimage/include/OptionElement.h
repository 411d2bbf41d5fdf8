// An option mounted on the left or the right side of the base machine, shown
// when its option value is exactly "on". A side chain starts at the joint of
// the base machine: each shown option's facing joint sits on the current
// joint point, and the next option attaches at its far joint.
#pragma once
#include <memory>
#include <string>

#include "ChainedUnitElement.h"

class OptionElement : public ChainedUnitElement {
 public:
  enum Side : int32_t { Left = 0, Right = 1 };

  // Empty for no picture bytes or a side text other than "left" or "right".
  static std::shared_ptr<OptionElement> create(PictureBytes picture, const std::u16string& unitName, TrayList trays,
                                               int32_t leftJoint, int32_t rightJoint, const std::u16string& side);
  ~OptionElement() override;
  // The machine pass of the chain from this element; false when a shown option failed to draw.
  virtual bool drawChain(HDC dc, POINT joint, const OptionValueMap& values) const;
  // The tray pass of the chain from this element.
  virtual void drawChainTrays(HDC dc, POINT joint, const OptionValueMap& values, const TrayModeMap& trayModes) const;
  virtual void placePicture(POINT& picturePoint, POINT joint) const;
  virtual void nextJoint(POINT& joint, POINT picturePoint) const;

  bool isShown(const OptionValueMap& values) const;
  int32_t side() const { return side_; }
  int32_t leftJoint() const { return leftJoint_; }
  int32_t rightJoint() const { return rightJoint_; }

 private:
  OptionElement(PictureBytes picture, const std::u16string& unitName, TrayList trays, int32_t leftJoint,
                int32_t rightJoint, Side side);
  std::shared_ptr<const OptionElement> nextOption() const;

  std::u16string optionName_;
  std::u16string optionValue_;
  int32_t leftJoint_;
  int32_t rightJoint_;
  Side side_;
};
