// One page description: the page the application drew (a logical page) or
// the sheet it is printed on, and the N-up parameters of a document.
#pragma once

#include <cstdint>
#include <string>

class CLogicalPage {
 public:
  std::u16string paperName;
  int32_t leftOffset = 0;  // printable area, dots
  int32_t topOffset = 0;
  int32_t printableWidth = 0;
  int32_t printableHeight = 0;
  int32_t fullWidth = 0;  // printable size plus the margins
  int32_t fullHeight = 0;
  int32_t paperWidth = 0;  // in the paper table's own unit
  int32_t paperHeight = 0;
  int32_t orientation = 1;  // 1 portrait, 2 landscape
  int32_t unitCode = 1;     // 1 inch
  int32_t xResolution = 0;  // dots per unit
  int32_t yResolution = 0;
  std::u16string chapterMode;  // the chapter print mode of the page
  int32_t pageNumber = 0;
  uint8_t blank = 0;        // 1: a page without drawing
  uint8_t wholeExtent = 0;  // 1: the full size is the page's size
  uint8_t zeroOffset = 0;   // 1: placed at its origin, not shifted by its offsets

  // Portrait when the printable width is less than the printable height.
  bool isPortrait() const { return printableWidth < printableHeight; }
  // The size the page takes: full size with the whole-extent flag, else printable.
  int32_t extentWidth() const { return wholeExtent ? fullWidth : printableWidth; }
  int32_t extentHeight() const { return wholeExtent ? fullHeight : printableHeight; }
  // Offsets to shift by: 0, 0 with the zero-offset flag.
  int32_t shiftX() const { return zeroOffset ? 0 : leftOffset; }
  int32_t shiftY() const { return zeroOffset ? 0 : topOffset; }
  bool sameResolution(const CLogicalPage& other) const {
    return unitCode == other.unitCode && xResolution == other.xResolution && yResolution == other.yResolution;
  }
  // Brings offsets and sizes to another resolution (scaled by the horizontal
  // resolutions; skipped when the old one is 0) and takes the new unit and
  // resolutions. The paper size in the table's unit is kept.
  void changeResolution(int32_t unit, int32_t x, int32_t y);
  // Turns the page a quarter: offsets, printable and full sizes swapped,
  // orientation 1 and 2 exchanged.
  void turn();
};

// The seven N-up parameters of a document.
struct NupParam {
  int32_t mode = 1;  // 1 N-up, 2 poster
  int32_t rows = 1;
  int32_t columns = 1;
  int32_t order = 1;            // 1 column by column, 2 row by row
  int32_t columnDirection = 1;  // 1 left to right, 2 right to left
  int32_t rowDirection = 1;     // 1 top to bottom, 2 bottom to top
  int32_t overlap = 0;          // dots, poster only
  int32_t cells() const { return rows * columns; }
};
