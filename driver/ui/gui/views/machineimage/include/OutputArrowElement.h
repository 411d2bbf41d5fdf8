// The output-tray picture of one tray, turned to the arrow's direction
// ("left" a quarter turn clockwise, "up" a half turn, "right" three quarters,
// anything else unturned) and shown while its condition holds.
#pragma once
#include <memory>
#include <string>

#include "DisplayCondition.h"
#include "TrayPictureElement.h"

class OutputArrowElement {
 public:
  static std::shared_ptr<OutputArrowElement> create(POINT position, std::shared_ptr<TrayPictureElement> picture,
                                                    const std::u16string& direction,
                                                    std::shared_ptr<DisplayCondition> condition);
  virtual ~OutputArrowElement();
  virtual void draw(HDC dc, POINT origin, const TrayModeList& modes) const;
  // True without a condition, else the condition's value.
  virtual bool isShown(const OptionValueMap& values) const;

  int32_t rotation() const;

 private:
  OutputArrowElement(POINT position, std::shared_ptr<TrayPictureElement> picture, std::u16string direction,
                     std::shared_ptr<DisplayCondition> condition);
  POINT position_;
  std::u16string direction_;
  std::shared_ptr<TrayPictureElement> picture_;
  std::shared_ptr<DisplayCondition> condition_;
};
