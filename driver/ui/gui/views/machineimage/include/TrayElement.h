// One tray of a unit: its highlight square, its special input-tray pictures
// with arrows and its output arrow, painted for the modes that use the tray.
#pragma once
#include <memory>
#include <string>

#include "InputArrowElement.h"
#include "OutputArrowElement.h"
#include "TraySquareElement.h"

class TrayElement {
 public:
  static std::shared_ptr<TrayElement> create(const std::u16string& trayName, std::shared_ptr<TraySquareElement> square,
                                             std::shared_ptr<InputArrowElement> inputArrows,
                                             std::shared_ptr<OutputArrowElement> outputArrow);
  virtual ~TrayElement();
  // Nothing for a tray no mode uses; the square only for "standard_inputtray". Always true.
  virtual bool paint(HDC dc, POINT origin, const TrayModeMap& trayModes, const OptionValueMap& values) const;

  const std::u16string& trayName() const { return trayName_; }
  const std::shared_ptr<TraySquareElement>& square() const { return square_; }
  const std::shared_ptr<InputArrowElement>& inputArrows() const { return inputArrows_; }
  const std::shared_ptr<OutputArrowElement>& outputArrow() const { return outputArrow_; }

 private:
  TrayElement(std::u16string trayName, std::shared_ptr<TraySquareElement> square,
              std::shared_ptr<InputArrowElement> inputArrows, std::shared_ptr<OutputArrowElement> outputArrow);
  std::u16string trayName_;
  std::shared_ptr<TraySquareElement> square_;
  std::shared_ptr<InputArrowElement> inputArrows_;
  std::shared_ptr<OutputArrowElement> outputArrow_;
};
