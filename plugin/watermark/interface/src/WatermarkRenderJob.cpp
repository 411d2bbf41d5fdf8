/*
 * Draws the watermark text on a page when the host reports a page event. handleEvent() picks the
 * host context and function table out of the event, shouldDraw() checks the print settings, and
 * drawPage() reads the remaining settings, creates font and brush and puts out the text. Settings
 * are read again for each page by its number, so they may differ between pages. The job keeps no
 * drawing state between pages; host objects live only as long as one drawPage() call.
 */
#include "WatermarkRenderJob.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "StringUtil.h"

namespace {

const int32_t kColourRgb = 11;
const int32_t kUnitInch = 4;
const int32_t kRopOverPage = 160;
const int32_t kRopOpaque = 240;
// A value longer than this is no watermark setting; the buffer is not made.
const uint64_t kLongestSetting = 0xFFFF;

// No row for regular: an option that matches nothing leaves both flags at 0.
struct StyleRow {
  const char16_t* option;
  int32_t bold;
  int32_t italic;
};
const StyleRow kStyles[] = {
    {u"wmk_fontstyle_bold", 1, 0},
    {u"wmk_fontstyle_italic", 0, 1},
    {u"wmk_fontstyle_bolditalic", 1, 1},
};

// Black has no row either, because readColour() starts from black and changes it only on a match.
struct ColourRow {
  const char16_t* option;
  BYTE red, green, blue;
};
const ColourRow kColours[] = {
    {u"wmk_color_red", 255, 0, 0},      {u"wmk_color_green", 0, 255, 0},    {u"wmk_color_blue", 0, 0, 255},
    {u"wmk_color_yellow", 255, 255, 0}, {u"wmk_color_purple", 255, 0, 255}, {u"wmk_color_lightblue", 0, 255, 255},
};

// A whole decimal number filling the text; anything else raises.
int32_t wholeNumber(const std::u16string& text) {
  size_t end = 0;
  const int32_t value = ParseLong(text, &end, 10);
  if (text.empty() || end != text.size()) throw std::invalid_argument("not a whole number");
  return value;
}

double floatNumber(const std::u16string& text) {
  size_t end = 0;
  const double value = ParseDouble(text, &end);
  if (end != text.size() || !std::isfinite(value)) throw std::invalid_argument("not a number");
  return value;
}

std::u16string settingOrEmpty(void* context, const TdApi* table, const char16_t* name, int32_t page) {
  std::u16string value;
  if (!readPageSetting(context, table, name, page, value)) value.clear();
  return value;
}

// Brush and font of one page, given back to the host on every path.
struct PageObjects {
  // Borrowed from the host and used again in the destructor, so the table must outlive this
  // object.
  const TdApi* table;
  TdObject brush = nullptr;
  TdObject font = nullptr;
  explicit PageObjects(const TdApi* t) : table(t) {}
  ~PageObjects() {
    if (brush && table->TDDeleteBrush) table->TDDeleteBrush(brush);
    if (font && table->TDDeleteFont) table->TDDeleteFont(font);
  }
  PageObjects(const PageObjects&) = delete;
  PageObjects& operator=(const PageObjects&) = delete;
};

}  // namespace

bool readPageSetting(void* context, const TdApi* table, const char16_t* name, int32_t page, std::u16string& out) {
  try {
    if (!table || !table->TDGetSetting) return false;
    uint64_t size = 0;
    // Asked twice: without a buffer the host reports the size, and the second call fills the
    // buffer. A result other than 1 from either call counts as no setting, and out is left
    // untouched.
    if (table->TDGetSetting(context, name, nullptr, &size, page) != 1) return false;
    if (size > kLongestSetting) return false;
    // One element more than reported, so there is room for a terminator even if the size does not
    // count one.
    std::vector<WCHAR> buffer(static_cast<size_t>(size) + 1, 0);
    uint64_t capacity = buffer.size();
    if (table->TDGetSetting(context, name, buffer.data(), &capacity, page) != 1) return false;
    // Ends the text whatever the host wrote; the string below is read up to its first zero.
    buffer.back() = 0;
    out = std::u16string(buffer.data());
    return true;
  } catch (...) {
    return false;
  }
}

bool blendDensity(BYTE colour, BYTE density, BYTE& out) {
  if (density > 100) {
    out = colour;
    return false;
  }
  // The order of the operations decides the rounding (0 at density 0 gives 254).
  const double step = (255 - colour) / -100.0 * (100 - density);
  out = static_cast<BYTE>(colour - static_cast<int32_t>(step));
  return true;
}

std::shared_ptr<WatermarkRenderJob> WatermarkRenderJob::create(const std::u16string& pluginName) {
  return std::make_shared<WatermarkRenderJob>(pluginName);
}

void WatermarkRenderJob::handleEvent(void* /*instance*/, uint32_t event, void* cell, void* record, uint32_t /*length*/,
                                     BYTE* /*buffer*/) {
  // Page events are the only ones that draw; the rest are ignored.
  if (!cell || !record || event != pluginevent::kPage) return;
  const auto* events = static_cast<const PluginEventRecord*>(record);
  void* context = events->context;
  const TdApi* table = static_cast<const TdApiHolder*>(cell)->table;
  if (!context || !table || !events->page) return;
  if (shouldDraw(context, table, events->page)) drawPage(context, table, events->page);
}

bool WatermarkRenderJob::shouldDraw(void* context, const TdApi* table, const PluginPageInfo* page) {
  const int32_t number = static_cast<int32_t>(page->page);
  std::u16string value;
  if (!readPageSetting(context, table, u"wmk_print", number, value) || value != u"on") return false;
  // The first page is drawn whatever wmk_firstpageonly says, so the setting is read from page 2
  // on.
  if (page->page == 1) return true;
  // A setting that cannot be read counts as not restricted to the first page.
  return !(readPageSetting(context, table, u"wmk_firstpageonly", number, value) && value == u"on");
}

bool WatermarkRenderJob::drawPage(void* context, const TdApi* table, const PluginPageInfo* page) {
  // Declared outside the try block, so font and brush are also given back when a later step
  // throws.
  PageObjects objects(table);
  try {
    const int32_t number = static_cast<int32_t>(page->page);
    auto setting = [&](const char16_t* name) { return settingOrEmpty(context, table, name, number); };
    int32_t bold = 0, italic = 0;
    const std::u16string style = setting(u"wmk_renderfontstyle");
    for (const StyleRow& row : kStyles)
      if (style == row.option) bold = row.bold, italic = row.italic;
    const std::u16string face = setting(u"wmk_renderfont");
    // A face is the one text setting without a default; size, angle and offsets have one, and an
    // empty value selects it. A value that is present but not a number raises and the page gets no
    // watermark.
    if (face.empty()) throw std::runtime_error("FontName is empty!");
    const std::u16string sizeText = setting(u"wmk_fontsize");
    const int32_t size = sizeText.empty() ? 72 : wholeNumber(sizeText);
    const std::u16string angleText = setting(u"wmk_angle");
    int32_t angle = angleText.empty() ? 0 : wholeNumber(angleText);
    // Brings a negative angle into the positive turn: -45 becomes 315.
    if (angle < 0) angle += 360;
    // The four functions are tested before the first object is created. The delete functions are
    // optional and tested where they are used.
    if (!table->TDCreateFont || !table->TDCreateBrush || !table->TDConvertUnit || !table->TDTextOut)
      throw std::runtime_error("drawing table incomplete");
    objects.font = table->TDCreateFont(face.c_str(), static_cast<float>(size), angle, bold, italic);
    if (!objects.font) throw std::runtime_error("TDCreateFont() failed");
    BYTE rgb[3] = {0, 0, 0};
    readColour(context, table, page, rgb);
    // The brush takes its bytes as blue, green, red, the reverse of the order readColour() fills.
    const BYTE bgr[3] = {rgb[2], rgb[1], rgb[0]};
    objects.brush = table->TDCreateBrush(bgr, kColourRgb);
    const std::u16string xText = setting(u"wmk_positionx_inch");
    const std::u16string yText = setting(u"wmk_positiony_inch");
    // Stored in hundredths of an inch, while TDConvertUnit is given inches: 150 becomes 1.5.
    const double xOffset = xText.empty() ? 0.0 : floatNumber(xText) / 100;
    const double yOffset = yText.empty() ? 0.0 : floatNumber(yText) / 100;
    // The offset is measured from the middle of the page, so 0 places x at half the page width.
    const float x =
        table->TDConvertUnit(context, static_cast<float>(xOffset), kUnitInch) + static_cast<float>(page->width >> 1);
    const float y =
        table->TDConvertUnit(context, static_cast<float>(yOffset), kUnitInch) + static_cast<float>(page->height >> 1);
    std::u16string opaque;
    // Anything but a readable "off" prints opaque.
    const bool overPage = readPageSetting(context, table, u"wmk_opaque", number, opaque) && opaque == u"off";
    const std::u16string text = setting(u"wmk_text");
    return table->TDTextOut(context, x, y, text.c_str(), static_cast<int32_t>(text.size()), objects.font, objects.brush,
                            overPage ? kRopOverPage : kRopOpaque) == 1;
  } catch (...) {
    return false;
  }
}

void WatermarkRenderJob::readColour(void* context, const TdApi* table, const PluginPageInfo* page, BYTE rgb[3]) {
  const int32_t number = static_cast<int32_t>(page->page);
  rgb[0] = rgb[1] = rgb[2] = 0;
  const std::u16string colour = settingOrEmpty(context, table, u"wmk_color", number);
  for (const ColourRow& row : kColours)
    if (colour == row.option) rgb[0] = row.red, rgb[1] = row.green, rgb[2] = row.blue;
  try {
    uint32_t density = 50;
    std::u16string text;
    if (readPageSetting(context, table, u"wmk_density", number, text)) {
      // A negative number turns into a huge unsigned one and so falls under the same limit: -1
      // becomes 4294967295 and then 50.
      density = static_cast<uint32_t>(wholeNumber(text));
      if (density > 100) density = 50;
    }
    // Each channel is blended in place. Red at density 50 comes out as 255, 127, 127.
    for (int i = 0; i < 3; ++i) blendDensity(rgb[i], static_cast<BYTE>(density), rgb[i]);
  } catch (...) {
    // The colour stays at full strength.
  }
}
