// One BMP picture of the machine picture that can draw itself: turned by
// quarter turns through PlgBlt and, when asked, drawn transparent keyed on
// its own top-left pixel. One picture pixel is one device unit.
#pragma once
#include <memory>
#include <vector>

#include "MachineImageTypes.h"
#include "windows.h"

class MachineImageElement {
 public:
  // Positions within the picture bytes; valid after a successful prepare.
  struct ParsedBitmap {
    size_t fileHeader = 0;
    size_t infoHeader = 0;
    size_t bitmapInfo = 0;
    size_t pixels = 0;
    bool parsed = false;
  };

  explicit MachineImageElement(PictureBytes picture);
  virtual ~MachineImageElement();
  // Rotation 0 to 3 quarter turns clockwise; true when the final blit succeeded.
  virtual bool draw(HDC dc, POINT at, int32_t rotation, bool transparent) const;
  // biWidth and the number of rows (biHeight, made positive for a top-down
  // picture); (0, 0) for a picture that is not prepared.
  virtual SIZE getSize() const;
  // True when the picture is a BMP file whose headers and rows lie within its bytes.
  virtual bool prepare();
  virtual bool parseBitmap(ParsedBitmap& out, const PictureBytes& bytes) const;
  virtual bool getSelectedBitmapSize(HDC dc, SIZE& out) const;
  // The three PlgBlt destination points of the rotation.
  virtual std::vector<POINT> rotationPoints(int32_t width, int32_t height, int32_t rotation) const;

  bool prepared() const { return parsed_.parsed; }

 private:
  HBITMAP createBitmap(HDC dc) const;

  PictureBytes picture_;
  ParsedBitmap parsed_;
  // Aligned copy of the BITMAPINFO (header and colour table) handed to GDI.
  std::vector<uint32_t> bitmapInfo_;
};
