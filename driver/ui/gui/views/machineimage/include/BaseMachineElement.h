// The root of the machine picture: the base machine at its position, with
// its left and right joints and the three chains of options hanging from it.
#pragma once
#include <memory>

#include "CommonOptionElement.h"
#include "MachineUnitElement.h"
#include "OptionElement.h"

class BaseMachineElement : public MachineUnitElement {
 public:
  static std::shared_ptr<BaseMachineElement> create(PictureBytes picture, const std::u16string& unitName,
                                                    TrayList trays, POINT position, int32_t leftJoint,
                                                    int32_t rightJoint,
                                                    std::shared_ptr<CommonOptionElement> commonChain,
                                                    std::shared_ptr<OptionElement> leftChain,
                                                    std::shared_ptr<OptionElement> rightChain);
  ~BaseMachineElement() override;
  // The base machine, then the left, right and common chains. False when the
  // base machine's picture cannot be drawn, else the answer of the last chain walked.
  virtual bool drawMachine(HDC dc, const OptionValueMap& values) const;
  // The trays of every shown unit; always true.
  virtual bool drawTrays(HDC dc, const OptionValueMap& values, const TrayModeMap& trayModes) const;

  POINT position() const { return position_; }
  int32_t leftJoint() const { return leftJoint_; }
  int32_t rightJoint() const { return rightJoint_; }
  const std::shared_ptr<CommonOptionElement>& commonChain() const { return commonChain_; }
  const std::shared_ptr<OptionElement>& leftChain() const { return leftChain_; }
  const std::shared_ptr<OptionElement>& rightChain() const { return rightChain_; }

 private:
  BaseMachineElement(PictureBytes picture, const std::u16string& unitName, TrayList trays, POINT position,
                     int32_t leftJoint, int32_t rightJoint, std::shared_ptr<CommonOptionElement> commonChain,
                     std::shared_ptr<OptionElement> leftChain, std::shared_ptr<OptionElement> rightChain);

  POINT position_;
  int32_t leftJoint_;
  int32_t rightJoint_;
  std::shared_ptr<CommonOptionElement> commonChain_;
  std::shared_ptr<OptionElement> leftChain_;
  std::shared_ptr<OptionElement> rightChain_;
};
