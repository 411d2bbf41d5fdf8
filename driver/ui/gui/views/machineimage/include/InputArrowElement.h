// The special input-tray pictures of one tray (front and back covers, slip
// sheets, chapter pages) with arrows into the tray's square: each picture the
// tray's modes list takes the next arrow spec; a spec with a pointer draws a
// wide near-white line under the picture, then a narrow line and a round tip
// one third inside the square from the side it enters.
#pragma once
#include <memory>
#include <vector>

#include "MachineImageDescription.h"
#include "TrayPictureElement.h"

class InputArrowElement {
 public:
  enum Side : int32_t { Left = 0, Right = 1, Above = 2, Below = 3 };

  static std::shared_ptr<InputArrowElement> create(std::vector<InputArrowSpec> specs, TrayPictureList trayPictures,
                                                   POINT squareLeftTop, POINT squareRightBottom);
  virtual ~InputArrowElement();
  virtual void draw(HDC dc, POINT origin, const TrayModeList& modes) const;
  virtual void drawArrow(HDC dc, POINT origin, const TrayPictureElement& picture, const InputArrowSpec& spec,
                         const TrayModeList& modes) const;
  // Which side of the square the point lies on.
  virtual int32_t classifySide(POINT centre) const;
  // 1 below the line through a and b, 2 above, 0 on it, 3 for a vertical line.
  virtual int32_t sideOfLine(POINT a, POINT b, POINT c) const;
  virtual void drawTip(HDC dc, POINT origin, POINT tip) const;
  virtual void drawLine(HDC dc, POINT origin, COLORREF colour, int width, POINT centre, SIZE picture, int32_t side,
                        POINT tip) const;
  virtual void drawTrayPicture(HDC dc, POINT origin, const TrayPictureElement& picture, const InputArrowSpec& spec,
                               const TrayModeList& modes) const;
  virtual void snapToAxis(POINT centre, POINT& tip) const;
  virtual POINT tipPoint(int32_t side) const;
  virtual POINT tailPoint(POINT centre, SIZE picture, int32_t side) const;

  const std::vector<InputArrowSpec>& specs() const { return specs_; }

 private:
  InputArrowElement(std::vector<InputArrowSpec> specs, TrayPictureList trayPictures, POINT squareLeftTop,
                    POINT squareRightBottom);

  std::vector<InputArrowSpec> specs_;
  TrayPictureList trayPictures_;
  POINT squareLeftTop_;
  POINT squareRightBottom_;
  COLORREF frameColour_;
  COLORREF edgeColour_;
  int32_t tipDiameter_;
};
