/*
 * Holds the state of one output image and turns it into rectangles that the sketch objects draw
 * in. setSettings and the two size setters store the input; paint then calls prepare, which fits a
 * square into the bitmap, places the sheet in it and derives the front, content and turn
 * rectangles. After that the chain of sketch objects runs and reads these rectangles back through
 * the accessors. createOutputImagePainter builds the chain, which the painter owns while its
 * elements refer back only weakly.
 */
#include "OutputImagePainter.h"

#include <algorithm>
#include <new>

#include "FinishingSketch.h"
#include "PageImageSketch.h"
#include "PageOrderSketch.h"
#include "PageTurnSketch.h"
#include "SheetSketch.h"
#include "SketchGdi.h"

namespace outputimage {

// vocabulary_ is declared after the words, so the move happens only when they have all been read,
// whatever order is written here.
OutputImagePainter::OutputImagePainter(std::shared_ptr<SettingVocabulary> vocabulary)
    : layout_(vocabulary->onePage),
      duplex_(vocabulary->off),
      booklet_(vocabulary->off),
      reduceenlarge_(vocabulary->off),
      vocabulary_(std::move(vocabulary)) {}

OutputImagePainter::~OutputImagePainter() = default;

void OutputImagePainter::setSketchObjects(const SketchObjectList& list) { sketchObjects_ = list; }

// An absent key leaves value untouched, so the caller's earlier value or default stays in force.
void OutputImagePainter::getSetting(Word key, const SettingMap& settings, Word& value) const {
  auto it = settings.find(key);
  if (it != settings.end()) value = it->second;
}

void OutputImagePainter::setSettings(const SettingMap& settings) {
  try {
    const SettingVocabulary& v = *vocabulary_;
    getSetting(v.layout, settings, layout_);
    getSetting(v.duplex, settings, duplex_);
    getSetting(v.booklet, settings, booklet_);
    getSetting(v.reduceenlarge, settings, reduceenlarge_);
    // Must follow the reads above, since it tests layout_ and booklet_.
    computeSheetOrientation(settings);
  } catch (...) {
    // The values read so far stay.
  }
  // Each element has its own try block, so one that throws does not keep the map from the next.
  for (auto& element : sketchObjects_) {
    try {
      if (element) element->applySettings(settings);
    } catch (...) {
    }
  }
}

void OutputImagePainter::setPrintSize(const PaperSize& size) {
  printSize_.width = size.width > 0 ? size.width : 0;
  printSize_.length = size.length > 0 ? size.length : 0;
}

void OutputImagePainter::setDocumentSize(const PaperSize& size) {
  documentSize_.width = size.width > 0 ? size.width : 2100;
  documentSize_.length = size.length > 0 ? size.length : 2970;
}

bool OutputImagePainter::getBitmapSize(HDC dc, SIZE& size) const {
  if (!dc) return false;
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  BITMAP bm{};
  if (!bitmap || GetObjectW(bitmap, sizeof bm, &bm) == 0) return false;
  size.cx = bm.bmWidth;
  size.cy = bm.bmHeight;
  return true;
}

bool OutputImagePainter::paint(HDC dc) {
  if (!dc) return false;
  bool ok = prepare(dc);
  if (!ok) return ok;
  try {
    // An empty list entry counts as a failure, like an element whose own draw fails.
    for (auto& element : sketchObjects_)
      if (!element || !drawSketchChain(*element, dc)) throw DrawFailure("SkechObjectList is failed.");
  } catch (...) {
    return false;
  }
  return true;
}

bool OutputImagePainter::prepare(HDC dc) {
  try {
    // One missing part replaces the whole print size, so width and length always come from the
    // same paper.
    if (printSize_.width == 0 || printSize_.length == 0) printSize_ = documentSize_;
    SIZE bitmap{0, 0};
    getBitmapSize(dc, bitmap);
    // The order matters: the sheet needs the square, the front part needs the sheet, and the turn
    // rectangle needs both sheet and front part.
    computeDrawingSquare(bitmap);
    sheetRect_ = paperRect(printSize_);
    computeFrontRect();
    computeContentRect();
    computeTurnRect();
    return true;
  } catch (...) {
    return false;
  }
}

// Centres the largest square that fits: a bitmap of 300 x 200 gives left 50, top 0, right 250,
// bottom 200.
void OutputImagePainter::computeDrawingSquare(const SIZE& b) {
  const int32_t W = b.cx, H = b.cy;
  if (W > H)
    drawingSquare_ = RECT{(W - H) / 2, 0, (W + H) / 2, H};
  else if (W < H)
    drawingSquare_ = RECT{0, (H - W) / 2, W, (H + W) / 2};
  else
    drawingSquare_ = RECT{0, 0, W, H};
}

// Fits the longer side to a share of the square less 10 pixels on each side and derives the
// shorter side from it. A4 (2100 x 2970) in a 200-pixel square: the scale is 736, the length 132
// and the width 93, giving the rectangle 54, 34, 146, 166.
RECT OutputImagePainter::paperRect(const PaperSize& size) const {
  const int64_t w = size.width, h = size.length;
  if (w == 0 || h == 0) return RECT{0, 0, 0, 0};
  const RECT& S = drawingSquare_;
  const int32_t L = S.left + 10, T = S.top + 10;
  const int32_t iw = (S.right - 10) - L, ih = (S.bottom - 10) - T;
  // The scale in 64 bits: paper sizes come from the caller and may be large.
  const int64_t n = w < h ? h : w;
  // The scale is in thousandths and grows slowly with the longer side, so small papers stay
  // visible and large ones still fit: 1480 gives the lower bound 630, 5940 the upper bound 950.
  const int64_t k = std::clamp<int64_t>((n * 320 + 2336200) / 4460, 630, 950);
  int64_t pw, ph;
  if (w < h) {
    ph = k * ih / 1000;
    pw = w * ph / h;
  } else {
    pw = k * iw / 1000;
    ph = h * pw / w;
  }
  const int32_t hx = iw / 2, hy = ih / 2, a = static_cast<int32_t>(pw / 2), bb = static_cast<int32_t>(ph / 2);
  // Halving first keeps the rectangle centred, at the cost of one pixel for an odd side. A
  // landscape sheet swaps the two halves.
  if (sheetLandscape_ == 0) return RECT{L + hx - a, T + hy - bb, L + hx + a, T + hy + bb};
  return RECT{L + hx - bb, T + hy - a, L + hx + bb, T + hy + a};
}

bool OutputImagePainter::leftBinding() const {
  const SettingVocabulary& v = *vocabulary_;
  // A duplex setting that opens to the left wins over the booklet's own direction. topBinding
  // excludes this case, so at most one of the two holds.
  return duplex_ == v.opentoleft || (booklet_ != v.off && sheetLandscape_ == 1);
}

bool OutputImagePainter::topBinding() const {
  const SettingVocabulary& v = *vocabulary_;
  return !leftBinding() && (duplex_ == v.opentotop || (booklet_ != v.off && sheetLandscape_ == 0));
}

void OutputImagePainter::computeFrontRect() {
  const RECT& B = sheetRect_;
  const int32_t BW = B.right - B.left, BH = B.bottom - B.top;
  // With a binding the front keeps 72 percent of the sheet, and the page being turned covers the
  // area around the cut.
  if (leftBinding())
    frontRect_ = RECT{B.left, B.top, B.left + BW * 720 / 1000, B.bottom};
  else if (topBinding())
    frontRect_ = RECT{B.left, B.top, B.right, B.top + BH * 720 / 1000};
  else
    frontRect_ = B;
}

void OutputImagePainter::computeContentRect() {
  const SettingVocabulary& v = *vocabulary_;
  RECT base = sheetRect_;
  // Only a plain single page that is not fitted to the print size follows the document paper; the
  // other cases fill the sheet.
  if (reduceenlarge_ != v.fittoprintsize && booklet_ == v.off && layout_ == v.onePage) base = paperRect(documentSize_);
  const int32_t w = base.right - base.left, h = base.bottom - base.top;
  // The margins are a tenth of the width at each side, a ninth of the height above and a twelfth
  // below. A sheet of 92 x 132 pixels loses 9, 14 and 11.
  contentRect_ = RECT{base.left + w * 10 / 100, base.top + h * 10 / 90, base.right - w * 10 / 100 + 1,
                      base.bottom - h * 10 / 120 + 1};
}

void OutputImagePainter::computeTurnRect() {
  const RECT& C = frontRect_;
  const int32_t BW = sheetRect_.right - sheetRect_.left, BH = sheetRect_.bottom - sheetRect_.top;
  // The shape straddles the edge of the front part by 9 percent each way and is 110 percent of the
  // sheet's height, so it rises above the sheet. The other case does the same turned to the bottom
  // edge.
  if (leftBinding())
    turnRect_ = RECT{C.right - BW * 90 / 1000, C.bottom - BH * 1100 / 1000, C.right + BW * 90 / 1000, C.bottom};
  else if (topBinding())
    turnRect_ = RECT{C.right - BW * 1100 / 1000, C.bottom - BH * 90 / 1000, C.right, C.bottom + BH * 90 / 1000};
  // Otherwise the earlier value stays; it is read only with a binding.
}

void OutputImagePainter::computeSheetOrientation(const SettingMap& settings) {
  const SettingVocabulary& v = *vocabulary_;
  // Starts from portrait on every call, so an absent orientation does not keep the value of the
  // previous picture.
  Word orientation = v.portrait;
  getSetting(v.orientation, settings, orientation);
  // Two and six pages sit side by side on a sheet turned against the page orientation, and so do
  // the pages of a booklet.
  if (layout_ == v.twoPages || layout_ == v.sixPages)
    sheetLandscape_ = orientation == v.portrait ? 1 : 0;
  else if (booklet_ == v.off)
    sheetLandscape_ = orientation != v.portrait ? 1 : 0;
  else
    sheetLandscape_ = orientation == v.portrait ? 1 : 0;
}

std::shared_ptr<OutputImagePainter> createOutputImagePainter() {
  try {
    auto vocabulary = std::make_shared<SettingVocabulary>();
    vocabulary->registerWords();
    auto painter = std::make_shared<OutputImagePainter>(vocabulary);
    std::weak_ptr<OutputImagePainter> weak = painter;
    // The chain is built from its last element to its first because each one takes its successor.
    // A shared reference to the painter here would form a cycle and neither would be freed.
    std::shared_ptr<SketchObject> chain = std::make_shared<FinishingSketch>(vocabulary, weak, nullptr);
    chain = std::make_shared<PageOrderSketch>(vocabulary, weak, chain);
    chain = std::make_shared<PageTurnSketch>(vocabulary, weak, chain);
    chain = std::make_shared<PageImageSketch>(vocabulary, weak, chain);
    chain = std::make_shared<SheetSketch>(vocabulary, weak, chain);
    // Only the head goes into the list; the other elements are reached through it.
    painter->setSketchObjects(SketchObjectList{chain});
    return painter;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace outputimage
