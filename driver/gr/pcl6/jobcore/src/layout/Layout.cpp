/*
 * Divides a physical sheet into cells and places one logical page in each. SetPhisicalPage builds
 * the cell list, SetLogicalPage takes the cell at nextCell_ and sets the target's transformation,
 * and EndLogicalPage ends the sheet once the cells are used up. CPosterLayout shares this flow but
 * lets each cell be a sheet of its own, showing one part of an enlarged page. Failures inside a
 * step are thrown by check and turned into a false result at the method's edge.
 */
#include "Layout.h"

#include "DrawCommand.h"
#include "LayoutError.h"
#include "StringUtil.h"

using layout::check;
using layout::fail;

CLayout::CLayout(LayoutSettingsRef settings) : settings_(std::move(settings)) {}

bool CLayout::Initialize() {
  NupRecord nup;
  if (!settings_ || !settings_->nup(nup)) return true;  // the defaults stand
  const int32_t kind = nup.layoutKind;
  // Kinds 112 to 115 become turn codes 1 to 4, which PageCell::place uses to choose the rotation;
  // 113 gives 2. Other kinds leave fitType_ at its default.
  if (kind >= 112 && kind <= 115) {
    fitType_ = kind - 111;
    singlePage_ = 0;
  } else if (kind == 1) {
    singlePage_ = 1;
  }
  sheetWholeExtent_ = nup.field10 == 1 ? 1 : 0;
  nupZoomX_ = nup.zoomX;
  nupZoomY_ = nup.zoomY;
  return true;
}

void CLayout::sheetSize(int32_t& width, int32_t& height) const {
  width = sheet_.extentWidth();
  height = sheet_.extentHeight();
}

int32_t CLayout::cellOrientation() const {
  int32_t o = sheet_.isPortrait() ? 1 : 2;
  // Splitting a sheet unevenly turns its cells: a landscape sheet in 1 row by 2 columns has
  // portrait cells.
  if (nup_.rows != nup_.columns) o = o == 1 ? 2 : 1;
  return o;
}

// Lists (row, column) pairs in filling order. For a 2 by 2 grid, order 1 runs down the columns:
// (0,0), (1,0), (0,1), (1,1); any other order runs along the rows. Direction 2 mirrors an axis, so
// a single row of two columns is filled from column 1 to column 0.
std::vector<std::pair<int32_t, int32_t>> CLayout::placementOrder() const {
  std::vector<std::pair<int32_t, int32_t>> out;
  const int32_t rows = nup_.rows, columns = nup_.columns;
  if (rows <= 0 || columns <= 0) return out;
  auto rowOf = [&](int32_t i) { return nup_.rowDirection == 2 ? rows - i - 1 : i; };
  auto columnOf = [&](int32_t j) { return nup_.columnDirection == 2 ? columns - j - 1 : j; };
  int32_t i = 0, j = 0;
  for (;;) {
    out.emplace_back(rowOf(i), columnOf(j));
    if (i == rows - 1 && j == columns - 1) break;
    if (nup_.order == 1) {
      if (++i == rows) {
        i = 0;
        ++j;
      }
    } else {
      if (++j == columns) {
        j = 0;
        ++i;
      }
    }
  }
  return out;
}

// Returns false if the mode cannot be read or the zoom text is not wholly a number; the caller
// then uses a zoom of 1. A mode of "zoom" with "150" gives 1.5 and no fitting.
bool CLayout::GetZoom(float& zoomX, float& zoomY, bool& fit) {
  std::u16string mode;
  if (!settings_ || !settings_->value(u"reduceenlarge", mode)) return false;
  if (mode == u"fittoprintsize") {
    fit = true;
    zoomX = zoomY = 1.0f;
    return true;
  }
  fit = false;
  zoomX = zoomY = 1.0f;
  if (mode != u"zoom") return true;
  std::u16string text;
  if (!settings_->value(u"zoomvalue", text)) return true;
  size_t end = 0;
  int32_t value = ParseLong(text, &end);
  if (text.empty() || end != text.size()) return false;
  zoomX = zoomY = float(value) / 100.0f;
  return true;
}

bool CLayout::InitializeFaceAttr() {
  try {
    check(cells_.empty(), "InitializeFaceAttr failed");
    int32_t w = 0, h = 0;
    sheetSize(w, h);
    check(nup_.rows > 0 && nup_.columns > 0, "InitializeFaceAttr failed");
    // Whole-unit division drops the remainder: a width of 4961 in two columns gives cells of 2480.
    const int32_t cellW = int32_t(uint32_t(w) / uint32_t(nup_.columns));
    const int32_t cellH = int32_t(uint32_t(h) / uint32_t(nup_.rows));
    const int32_t orientation = cellOrientation();
    float zoomX = 1.0f, zoomY = 1.0f;
    bool fit = true;
    if (nup_.cells() == 1) {
      if (!GetZoom(zoomX, zoomY, fit)) zoomX = zoomY = 1.0f;
    } else if (nupZoomX_ != 0 && nupZoomY_ != 0) {
      fit = false;
      zoomX = float(nupZoomX_) / 10000.0f;
      zoomY = float(nupZoomY_) / 10000.0f;
    }
    for (auto [row, column] : placementOrder()) {
      PageCell cell;
      cell.fit = fit ? 1 : 0;
      cell.zoomX = zoomX;
      cell.zoomY = zoomY;
      // The cell points at the member sheet_, so the sheet's resolution must stay unchanged while
      // its cells are in use.
      cell.reference = &sheet_;
      cell.cellX = column * cellW;
      cell.cellY = row * cellH;
      cell.cellWidth = cellW;
      cell.cellHeight = cellH;
      cell.orientation = orientation;
      cells_.push_back(cell);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool CPosterLayout::InitializeFaceAttr() {
  try {
    check(cells_.empty(), "InitializeFaceAttr failed");
    check(nup_.rows > 0 && nup_.columns > 0, "InitializeFaceAttr failed");
    int32_t w = 0, h = 0;
    sheetSize(w, h);
    const int32_t k = nup_.overlap;
    // Neighbouring tiles share an overlap of k. With w = 1000, k = 100 and two columns, the poster
    // is 1900 wide.
    const int32_t posterW = nup_.columns * w - (nup_.columns - 1) * k;
    const int32_t posterH = nup_.rows * h - (nup_.rows - 1) * k;
    for (auto [row, column] : placementOrder()) {
      PageCell cell;
      cell.reference = &sheet_;
      // Each cell spans the whole poster and is moved left and up until its part falls on the
      // sheet; in the example above, column 1 starts at -900.
      cell.cellX = -column * (w - k);
      cell.cellY = -row * (h - k);
      cell.cellWidth = posterW;
      cell.cellHeight = posterH;
      cell.orientation = 1;
      cell.fit = 1;
      cells_.push_back(cell);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool CLayout::SetPhisicalPage(const CLogicalPage& sheet) {
  if (hasSheet_) return false;
  // The sheet is stored before the cells are built, because InitializeFaceAttr reads its size. A
  // failure undoes both, leaving the layout ready for another sheet.
  sheet_ = sheet;
  sheet_.pageNumber = physicalPages_;
  sheet_.wholeExtent = sheetWholeExtent_;
  sheet_.zeroOffset = sheetWholeExtent_;
  hasSheet_ = true;
  if (!InitializeFaceAttr()) {
    cells_.clear();
    hasSheet_ = false;
    sheet_ = CLogicalPage();
    return false;
  }
  return true;
}

bool CLayout::IsNewSheetNeeded(const CLogicalPage& page) const {
  if (!hasSheet_) return false;
  // In this mode a page that does not match the next cell's orientation goes to a new sheet rather
  // than being rotated.
  if (singlePage_ && nextCell_ < cells_.size()) {
    int32_t pageOrientation = page.isPortrait() ? 1 : 2;
    if (pageOrientation != cells_[nextCell_].orientation) return true;
  }
  return !page.chapterMode.empty() && page.chapterMode != u"off";
}

bool CLayout::CheckStartPhisicalPage() {
  // Only the first cell starts the sheet; later cells draw on the one already started.
  if (nextCell_ != 0) return true;
  return target_ && target_->StartPage(sheet_);
}

// Each tile is a page of its own, so every cell starts one.
bool CPosterLayout::CheckStartPhisicalPage() { return target_ && target_->StartPage(sheet_); }

bool CLayout::SetLogicalPage(CLogicalPage& page) {
  cellUsed_ = false;
  try {
    check(target_ != nullptr && hasSheet_, "SetLogicalPage failed");
    check(nextCell_ < cells_.size(), "SetLogicalPage failed");
    // When cells share a sheet, pages are measured by their whole extent; a single cell works with
    // a zero offset instead.
    if (cells_.size() > 1) {
      page.wholeExtent = 1;
      page.zeroOffset = 0;
    } else {
      page.wholeExtent = 0;
      page.zeroOffset = 1;
    }
    PageCell& cell = cells_[nextCell_];
    cell.place(page, fitType_);
    check(CheckStartPhisicalPage(), "CheckStartPhisicalPage failed");
    // From here a page is started on the target, so a later failure must use up the cell through
    // dropCell.
    cellUsed_ = true;
    check(target_->ResetPage(), "ResetPage failed");
    // The cell's position is in sheet units, as place converts only its size. It is therefore sent
    // before the switch to the page's own units.
    check(target_->SetPageOffset(float(cell.cellX), float(cell.cellY)), "SetPageOffset failed");
    check(target_->SetCoordinateSystem(page.unitCode, page.xResolution, page.yResolution),
          "SetCoordinateSystem failed");
    float ox = float(cell.offsetX), oy = float(cell.offsetY);
    // Rotation swings the page out of its area, so the origin moves to the corner that brings it
    // back: down by the height for 90, across by the width for 270, and both for 180.
    if (cell.rotation == 180 || cell.rotation == 270) ox += float(cell.placedWidth);
    if (cell.rotation == 90 || cell.rotation == 180) oy += float(cell.placedHeight);
    check(target_->SetPageOffset(ox, oy), "SetPageOffset failed");
    check(target_->SetPageRotate(cell.rotation), "SetPageRotate failed");
    check(target_->SetPageScale(cell.scaleX, cell.scaleY), "SetPageScale failed");
    check(target_->SetPageOffset(float(page.shiftX()), float(page.shiftY())), "SetPageOffset failed");
    ++nextCell_;
    return true;
  } catch (const std::exception&) {
    if (cellUsed_) dropCell();
    return false;
  }
}

// A logical page whose set-up failed after its cell's page was started is
// dropped: its cell stays empty and counts as used, and a sheet (or poster
// tile) it completes ends here, as the page output keeps no page to end.
void CLayout::dropCell() {
  cellUsed_ = false;
  ++nextCell_;
  CheckEndPhisicalPage();
}

bool CLayout::Draw(const uint8_t* records, uint32_t size) { return target_ && target_->DrawFunction(records, size); }
bool CLayout::DrawText(const records::TextRun& run) { return target_ && target_->DrawText(run); }
bool CLayout::DrawImageRows(const records::ImageRows& rows) { return target_ && target_->DrawImageRows(rows); }

bool CLayout::CheckEndPhisicalPage() {
  if (nextCell_ < cells_.size()) return true;
  return EndPhisicalPage();
}

// Each tile ends its own page; the last one goes through EndPhisicalPage, which also resets the
// layout.
bool CPosterLayout::CheckEndPhisicalPage() {
  if (nextCell_ >= cells_.size()) return EndPhisicalPage();
  return target_ && target_->EndPage();
}

bool CLayout::EndLogicalPage(const CLogicalPage& page) {
  // With no cell set up there is nothing to end, which counts as success.
  if (!cellUsed_) return true;
  cellUsed_ = false;
  try {
    check(target_ != nullptr, "EndLogicalPage failed");
    check(target_->SetDefaultClipPath(), "SetDefaultClipPath failed");
    check(target_->notifyEndPage(0, page), "notifyEndPage failed");
    check(CheckEndPhisicalPage(), "CheckEndPhisicalPage failed");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool CLayout::EndPhisicalPage() {
  bool ok = true;
  // A sheet with no cell used was never started on the target, so it needs no EndPage.
  if (nextCell_ != 0 && hasSheet_) {
    try {
      check(target_ != nullptr, "EndPhisicalPage failed");
      check(target_->ResetPage(), "ResetPage failed");
      check(target_->SetDefaultClipPath(), "SetDefaultClipPath failed");
      check(target_->notifyEndPage(1, sheet_), "notifyEndPage failed");
      check(target_->EndPage(), "EndPage failed");
    } catch (const std::exception&) {
      ok = false;
    }
  }
  // The state is reset even when the target failed, so that the next sheet can be set. The sheet
  // still counts towards the page number.
  const bool had = hasSheet_;
  nextCell_ = 0;
  cells_.clear();
  hasSheet_ = false;
  sheet_ = CLogicalPage();
  cellUsed_ = false;
  if (had) ++physicalPages_;
  return ok;
}
