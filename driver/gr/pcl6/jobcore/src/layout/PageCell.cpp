/*
 * Does the arithmetic of page placement: converting a page between resolutions, turning it, and
 * finding the rotation, scale and offset that put it in a cell. It also computes the page order of
 * a booklet.
 */
#include "PageCell.h"

#include <algorithm>
#include <cmath>

#include "LogicalPage.h"

void CLogicalPage::changeResolution(int32_t unit, int32_t x, int32_t y) {
  if (unitCode == unit && xResolution == x && yResolution == y) return;
  if (xResolution != 0) {
    // The product is taken in 64 bits, as a large size times a resolution can exceed 32. Going
    // from 600 to 1200 turns 100 into 200.
    auto scale = [&](int32_t& v) { v = static_cast<int32_t>(int64_t(v) * x / xResolution); };
    scale(leftOffset);
    scale(topOffset);
    scale(printableWidth);
    scale(printableHeight);
    scale(fullWidth);
    scale(fullHeight);
  }
  unitCode = unit;
  xResolution = x;
  yResolution = y;
}

void CLogicalPage::turn() {
  std::swap(leftOffset, topOffset);
  std::swap(printableWidth, printableHeight);
  std::swap(fullWidth, fullHeight);
  orientation = orientation == 1 ? 2 : orientation == 2 ? 1 : orientation;
}

namespace {

// For a cell of 1000 and a page of 800, mode 1 centres it at 100, mode 3 moves it to the far edge
// at 200, and others leave it at 0.
int32_t align(int32_t mode, int32_t cell, int32_t placed) {
  if (mode == 1) return (cell - placed) / 2;
  if (mode == 3) return cell - placed;
  return 0;
}

}  // namespace

void PageCell::place(const CLogicalPage& p, int32_t turnCode) {
  page = &p;
  rotation = 0;
  if (reference && !p.sameResolution(*reference) && reference->xResolution != 0) {
    // The cell size is brought into the page's units before the two are compared. This overwrites
    // the cell, so placing a page in it twice would convert it twice.
    cellWidth = static_cast<int32_t>(int64_t(cellWidth) * p.xResolution / reference->xResolution);
    cellHeight = static_cast<int32_t>(int64_t(cellHeight) * p.xResolution / reference->xResolution);
  }
  int32_t width = p.extentWidth();
  int32_t height = p.extentHeight();
  // A page with a square printable area has no orientation to match and is not rotated.
  if (p.printableWidth != p.printableHeight) {
    int32_t pageOrientation = p.isPortrait() ? 1 : 2;
    if (pageOrientation != orientation) {
      bool portraitCell = orientation == 1;
      switch (turnCode) {
        case 1:
          rotation = 90;
          break;
        case 3:
          rotation = portraitCell ? 270 : 90;
          break;
        case 4:
          rotation = 270;
          break;
        default:
          rotation = portraitCell ? 90 : 270;
          break;
      }
      // From here the sizes are those of the turned page, as scaling and alignment need.
      std::swap(width, height);
    }
  }
  if (fit == 1) {
    scaleX = width != 0 ? float(cellWidth) / float(width) : 1.0f;
    scaleY = height != 0 ? float(cellHeight) / float(height) : 1.0f;
  }
  // The smaller scale keeps the proportions and the whole page inside the cell: 0.5 and 0.7 both
  // become 0.5.
  if (freeAspect == 0) scaleX = scaleY = std::min(scaleX, scaleY);
  scaleX *= zoomX;
  scaleY *= zoomY;
  placedWidth = static_cast<int32_t>(std::floor(double(width) * scaleX));
  placedHeight = static_cast<int32_t>(std::floor(double(height) * scaleY));
  offsetX = align(alignX, cellWidth, placedWidth);
  offsetY = align(alignY, cellHeight, placedHeight);
}

// Answering no keeps all pages stored until the final flush, as the first sheet may need the last
// page.
bool BookletOrder::isFullSheet(int32_t) const { return false; }

// Takes blocks alternately from both ends of the padded page range. With 5 pages, sheetSize 4 and
// blockSize 1, the total is 8 and the order 7, 0, 1, 6, 5, 2, 3, 4; indexes from 5 up are blanks
// for the caller.
void BookletCenterOrder::generate(int32_t pageCount) {
  order.clear();
  if (pageCount <= 0 || sheetSize <= 0 || blockSize <= 0) return;
  const int32_t sheets = (pageCount + sheetSize - 1) / sheetSize;
  const int32_t total = sheets * sheetSize;
  const int32_t p = blockSize;
  auto block = [&](int32_t k) {
    for (int32_t i = 0; i < p; ++i) order.push_back(k + i);
  };
  int32_t last = total - 1;
  int32_t first = 0;
  for (int32_t s = 0; s < sheets; ++s) {
    block(last - p + 1);
    block(first);
    block(first + p);
    block(last - 2 * p + 1);
    last -= 2 * p;
    first += 2 * p;
  }
}

std::unique_ptr<BookletOrder> makeBookletOrder(const std::string& name) {
  if (name == "BookletCenter") return std::make_unique<BookletCenterOrder>();
  return nullptr;
}
