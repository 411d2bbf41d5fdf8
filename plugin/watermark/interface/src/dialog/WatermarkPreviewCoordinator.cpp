/*
 * Draws a small sheet of paper with the watermark text on it, from the values in the data model.
 * onValuesChanged compares the watched values with the cached ones and invalidates the box when
 * one differs; paint then draws into a memory bitmap and hands it to the box. draw reads the model
 * again instead of using the cache. Bitmap and paper size give a fitted sheet, whose scale sets
 * both font height and text offset. initialize fills the watched names and colours, and nothing is
 * painted before setComponent supplies a box.
 */
#include "WatermarkPreviewCoordinator.h"

#include <cmath>
#include <set>
#include <vector>

#include "DataModel.h"
#include "FontList.h"
#include "PreviewDrawing.h"
#include "StringUtil.h"
#include "WatermarkPreviewBox.h"
#include "WatermarkRenderJob.h"

namespace {

// draw reads these same nine items, so a further watermark setting used there has to be listed
// here too, or its change would not invalidate the box.
const char16_t* const kWatched[] = {u"wmk_text",      u"wmk_font",           u"wmk_fontsize",
                                    u"wmk_fontstyle", u"wmk_angle",          u"wmk_density",
                                    u"wmk_color",     u"wmk_positionx_inch", u"wmk_positiony_inch"};

struct ColourRow {
  const char16_t* option;
  BYTE red, green, blue;
};
// Black is drawn as 1, 1, 1.
const ColourRow kColours[] = {
    {u"wmk_color_black", 1, 1, 1},      {u"wmk_color_red", 255, 0, 0},         {u"wmk_color_green", 0, 255, 0},
    {u"wmk_color_blue", 0, 0, 255},     {u"wmk_color_lightblue", 0, 255, 255}, {u"wmk_color_purple", 255, 0, 255},
    {u"wmk_color_yellow", 255, 255, 0},
};

struct StyleRow {
  const char16_t* option;
  LONG weight;
  BYTE italic;
};
const StyleRow kStyles[] = {
    {u"wmk_fontstyle_regular", FW_NORMAL, 0},
    {u"wmk_fontstyle_bold", FW_BOLD, 0},
    {u"wmk_fontstyle_italic", FW_NORMAL, 1},
    {u"wmk_fontstyle_bolditalic", FW_BOLD, 1},
};

constexpr double kPi = 3.1415926535;

int32_t wholeNumber(const std::u16string& text) { return ParseFixedPoint(text, 0); }

BYTE blendChannel(BYTE channel, int32_t density) {
  // An out-of-range density leaves the channel as it was. Without this test the cast to BYTE would
  // wrap, turning 300 into 44.
  if (density < 0 || density > 100) return channel;
  BYTE out = channel;
  return blendDensity(channel, static_cast<BYTE>(density), out) ? out : channel;
}

// The character set for a face: the screen's when the face has it, else ANSI
// when it has that, else its first; ANSI for a face not installed.
BYTE charsetForFace(const std::u16string& face) {
  FontList fonts;
  if (!fonts.enumerate()) return ANSI_CHARSET;
  std::vector<BYTE> found;
  for (const FontListEntry& entry : fonts.entries())
    if (entry.name == face) found.push_back(entry.charset);
  if (found.empty()) return ANSI_CHARSET;
  for (BYTE wanted : {static_cast<BYTE>(fonts.screenCharset()), static_cast<BYTE>(ANSI_CHARSET)})
    for (BYTE charset : found)
      if (charset == wanted) return charset;
  return found.front();
}

}  // namespace

std::shared_ptr<WatermarkPreviewCoordinator> WatermarkPreviewCoordinator::create(const std::u16string& name,
                                                                                 std::shared_ptr<DataModel> model,
                                                                                 HWND window, int32_t width,
                                                                                 int32_t height) {
  return createCoordinator<WatermarkPreviewCoordinator>(name, std::move(model), window, width, height);
}

WatermarkPreviewCoordinator::~WatermarkPreviewCoordinator() {
  // The DC goes first, since GDI does not delete a bitmap that is still selected into one.
  if (memoryDc_) DeleteDC(memoryDc_);
  if (bitmap_) DeleteObject(bitmap_);
}

void WatermarkPreviewCoordinator::initialize() {
  if (watched_.empty())
    for (const char16_t* name : kWatched) watched_.push_back(name);
  // Red goes into bits 16 to 23 and blue into the lowest byte, the reverse of RGB(), so
  // wmk_color_red is held as 0xFF0000. textColor relies on this order when it unpacks.
  if (colours_.empty())
    for (const ColourRow& row : kColours)
      colours_[row.option] = (COLORREF(row.red) << 16) | (COLORREF(row.green) << 8) | row.blue;
}

void WatermarkPreviewCoordinator::setComponent(std::shared_ptr<WatermarkPreviewBox> box) {
  if (!box_ && box) box_ = std::move(box);
}

void WatermarkPreviewCoordinator::paint() {
  HDC target = box_ ? box_->getPaintDC() : nullptr;
  if (!target) return;
  if (!memoryDc_) memoryDc_ = CreateCompatibleDC(target);
  if (!memoryDc_) return;
  // Made from the target because a new memory DC holds a one-bit bitmap, and a bitmap compatible
  // with that would be monochrome.
  HBITMAP bitmap = CreateCompatibleBitmap(target, width_, height_);
  if (!bitmap) return;
  SelectObject(memoryDc_, bitmap);
  // The previous bitmap is out of the DC now.
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  draw(memoryDc_);
  // The background's grey at the top-left pixel becomes transparent.
  box_->drawFromDC(memoryDc_, width_, height_, true);
}

void WatermarkPreviewCoordinator::onValuesChanged() {
  WatermarkSettings values = readValues(watched_);
  // An empty cache counts as different, so the first values read invalidate the box. The cache is
  // updated even when there is no box yet.
  if (valuesDiffer(values, cached_) && box_) box_->invalidate(false);
  cached_ = std::move(values);
}

WatermarkSettings WatermarkPreviewCoordinator::readValues(const WatermarkNameList& names) {
  WatermarkSettings values;
  for (const std::u16string& name : names)
    if (!values.count(name)) values[name] = readValue(name);
  return values;
}

std::u16string WatermarkPreviewCoordinator::readValue(const std::u16string& name) {
  if (!model()) return {};
  ItemRecord item = model()->getItem(name);
  return item ? recordText(item->currentValue) : std::u16string();
}

bool WatermarkPreviewCoordinator::valuesDiffer(const WatermarkSettings& values, const WatermarkSettings& old) {
  if (old.empty()) return true;
  for (const auto& value : values) {
    auto found = old.find(value.first);
    if (found == old.end() || found->second != value.second) return true;
  }
  return false;
}

void WatermarkPreviewCoordinator::draw(HDC dc) {
  if (!dc) return;
  const SIZE size = bitmapSize(dc);
  drawFramedRect(dc, RECT{0, 0, size.cx, size.cy}, kBackground, kBackground);
  const SIZE paper = paperSize();
  const RECT sheet = fitPaper(size, paper);
  // The shadow is the sheet moved 2 pixels right and down. It has to be drawn first, so that the
  // sheet covers all but a strip at the right and bottom.
  drawFramedRect(dc, RECT{sheet.left + 2, sheet.top + 2, sheet.right + 2, sheet.bottom + 2}, kShadow, kShadow);
  drawFramedRect(dc, sheet, kPaper, kPaperFrame);
  WatermarkPreviewText text;
  text.position = POINT{wholeNumber(readValue(u"wmk_positionx_inch")), wholeNumber(readValue(u"wmk_positiony_inch"))};
  text.angle = wholeNumber(readValue(u"wmk_angle"));
  text.density = wholeNumber(readValue(u"wmk_density"));
  text.colour = readValue(u"wmk_color");
  text.fontSize = wholeNumber(readValue(u"wmk_fontsize"));
  text.style = readValue(u"wmk_fontstyle");
  text.face = readValue(u"wmk_font");
  text.text = readValue(u"wmk_text");
  drawText(dc, sheet, paper, text);
}

void WatermarkPreviewCoordinator::drawText(HDC dc, const RECT& paper, SIZE paperSize,
                                           const WatermarkPreviewText& text) {
  // fitPaper answers all zeros when the bitmap or the paper has no size, and this test then stops
  // the text.
  if (!dc || !paper.left || !paper.top || !paper.right || !paper.bottom || !paperSize.cx || !paperSize.cy) return;
  const LOGFONTW logFont = makeFont(dc, paper, paperSize, text);
  SetBkMode(dc, TRANSPARENT);
  HFONT font = CreateFontIndirectW(&logFont);
  HGDIOBJ oldFont = SelectObject(dc, font);
  // The text never leaves the inside of the paper's frame.
  HRGN clip = CreateRectRgn(paper.left + 1, paper.top + 1, paper.right - 1, paper.bottom - 1);
  SelectClipRgn(dc, clip);
  // The font must be selected by now, as the origin depends on the text's extent in it.
  const POINT origin = textOrigin(dc, paper, paperSize, text);
  SetTextColor(dc, textColor(text.colour, text.density));
  drawGlyphText(dc, origin.x, origin.y, text.text);
  // memoryDc_ is used again by the next paint, so a clip region left behind would cut off its
  // background. The font has to leave the DC before it can be deleted. SelectClipRgn works on a
  // copy, so clip still needs its own DeleteObject.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

SIZE WatermarkPreviewCoordinator::bitmapSize(HDC dc) {
  BITMAP info{};
  HGDIOBJ bitmap = dc ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

SIZE WatermarkPreviewCoordinator::paperSize() {
  SIZE size{0, 0};
  if (!model()) return size;
  if (ItemRecord paper = model()->getItem(u"documentsize")) {
    // Thousandths of an inch from the paper database, in hundredths here.
    const std::pair<int32_t, int32_t> thousandths = model()->getPaperSize(recordText(paper->currentValue), 1);
    size = SIZE{thousandths.first / 10, thousandths.second / 10};
  }
  ItemRecord orientation = model()->getItem(u"orientation");
  if (orientation && recordText(orientation->currentValue) == u"landscape") std::swap(size.cx, size.cy);
  return size;
}

RECT WatermarkPreviewCoordinator::fitPaper(SIZE bitmap, SIZE paper) {
  RECT rect{0, 0, 0, 0};
  if (!bitmap.cx || !bitmap.cy || !paper.cx || !paper.cy) return rect;
  const double W = bitmap.cx, H = bitmap.cy, w = paper.cx, h = paper.cy;
  // The longer side gets the bitmap less 30 pixels, 10 before and 20 after; the other keeps the
  // paper's proportions and is centred. A 200 x 230 bitmap with 850 x 1100 paper gives d = 154.5,
  // so top 10, bottom 210, left 22 and right 177. Square paper takes the second branch.
  if (h > w) {
    const double d = (w / h) * (H - 30);
    rect.top = 10;
    rect.bottom = static_cast<LONG>(H - 20);
    rect.left = static_cast<LONG>((W - d) * 0.5);
    rect.right = static_cast<LONG>((W - d) * 0.5 + d);
  } else {
    const double d = (W - 30) / (w / h);
    rect.left = 10;
    rect.right = static_cast<LONG>(W - 20);
    rect.top = static_cast<LONG>((H - d) * 0.5);
    rect.bottom = static_cast<LONG>((H - d) * 0.5 + d);
  }
  return rect;
}

// The ratio of the sheet's height to the real paper's at logPixelsY. A sheet 200 pixels high for
// paper of 1100 at 96 dpi gives 200 / (96 * 11) = 0.189. With a result of 0 the text offsets
// become 0 and the font height -1.
double WatermarkPreviewCoordinator::scale(const RECT& paper, SIZE paperSize, int32_t logPixelsY) {
  // Whole inches, as the preview has always measured; a paper under one
  // inch high is measured exactly instead of dividing by zero.
  const double inches = paperSize.cy >= 100 ? static_cast<double>(paperSize.cy / 100) : paperSize.cy / 100.0;
  if (inches <= 0 || logPixelsY <= 0) return 0;
  return (paper.bottom - paper.top) / (logPixelsY * inches);
}

LOGFONTW WatermarkPreviewCoordinator::makeFont(HDC dc, const RECT& paper, SIZE paperSize,
                                               const WatermarkPreviewText& text) {
  LOGFONTW font{};
  const int32_t dpi = GetDeviceCaps(dc, LOGPIXELSY);
  // Points become pixels, then shrink with the sheet: 48 points at 96 dpi are 64 pixels, and a
  // scale of 0.189 makes that -12. The minus sign asks GDI for character height, not cell height.
  font.lfHeight = static_cast<LONG>(dpi * text.fontSize / 72.0 * -1.0 * scale(paper, paperSize, dpi));
  // A height of 0 would let GDI choose its default size, so tiny text is asked for at 1 pixel.
  if (font.lfHeight == 0) font.lfHeight = -1;
  // GDI counts in tenths of a degree, anticlockwise: 45 becomes 450.
  font.lfEscapement = text.angle * 10;
  font.lfWeight = FW_NORMAL;
  for (const StyleRow& row : kStyles)
    if (text.style == row.option) {
      font.lfWeight = row.weight;
      font.lfItalic = row.italic;
    }
  // At most 31 units are copied, so the zeroed array keeps its terminator.
  const size_t length = std::min<size_t>(text.face.size(), LF_FACESIZE - 1);
  std::copy(text.face.begin(), text.face.begin() + length, font.lfFaceName);
  font.lfCharSet = charsetForFace(text.face);
  return font;
}

POINT WatermarkPreviewCoordinator::textOrigin(HDC dc, const RECT& paper, SIZE paperSize,
                                              const WatermarkPreviewText& text) {
  const SIZE extent = glyphTextExtent(dc, text.text);
  const int32_t hx = extent.cx / 2, hy = extent.cy / 2;
  const int32_t cx = paper.left + (paper.right - paper.left) / 2;
  const int32_t cy = paper.top + (paper.bottom - paper.top) / 2;
  const int32_t dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  const double pixelsPerInch = dpi * scale(paper, paperSize, dpi);
  // Positions are hundredths of an inch from the sheet's centre: 100 at 96 dpi and a scale of
  // 0.189 moves the text 18 pixels, right for x and down for y.
  const int32_t dx = static_cast<int32_t>(text.position.x / 100.0 * pixelsPerInch);
  const int32_t dy = static_cast<int32_t>(text.position.y / 100.0 * pixelsPerInch);
  const double theta = text.angle / 180.0 * kPi;
  // The starting corner that keeps the turned text centred on the offset point. At 0 degrees it
  // lies hx left and hy up; at 90 degrees, with the text running upwards, hy left and hx down.
  return POINT{static_cast<LONG>(cx + dx - hx * std::cos(theta) - hy * std::sin(theta)),
               static_cast<LONG>(cy + dy + hx * std::sin(theta) - hy * std::cos(theta))};
}

COLORREF WatermarkPreviewCoordinator::textColor(const std::u16string& colour, int32_t density) {
  auto found = colours_.find(colour);
  // A colour not listed gives plain black, whatever the density.
  if (found == colours_.end()) return RGB(0, 0, 0);
  const BYTE red = blendChannel(static_cast<BYTE>(found->second >> 16), density);
  const BYTE green = blendChannel(static_cast<BYTE>(found->second >> 8), density);
  const BYTE blue = blendChannel(static_cast<BYTE>(found->second), density);
  return RGB(red, green, blue);
}
