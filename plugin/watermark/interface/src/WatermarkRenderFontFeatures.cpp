/*
 * Works out which font face and style the watermark is printed with, starting from the face and
 * style the user chose. update() reads the choice, resolveFont() turns it into a printable pair,
 * and the result goes into this feature and into wmk_renderfontstyle. The printer is asked for its
 * own face through a device context, and a face counts only if its TrueType file can be opened.
 * The printer's answers are cached per face and style for the life of the feature.
 */
#include "WatermarkRenderFontFeatures.h"

#include "FontList.h"
#include "TrueTypeFontSource.h"
#include "WatermarkFeatureSet.h"

namespace {

const char16_t kRegular[] = u"wmk_fontstyle_regular";

// Maps a style option to the number passed to FontList::resolveForDC(); regular has no row, since
// styleNumber() answers 0 for an option not listed.
struct StyleNumber {
  const char16_t* option;
  int32_t number;
};
const StyleNumber kStyleNumbers[] = {
    {u"wmk_fontstyle_bold", 1}, {u"wmk_fontstyle_italic", 2}, {u"wmk_fontstyle_bolditalic", 3}};

// A device context on the printer for one question, deleted afterwards.
class PrinterDC {
 public:
  explicit PrinterDC(const std::u16string& printer)
      : dc_(printer.empty() ? nullptr : CreateDCW(nullptr, printer.c_str(), nullptr, nullptr)) {}
  ~PrinterDC() {
    if (dc_) DeleteDC(dc_);
  }
  // Not copyable: two copies would both call DeleteDC on the same handle.
  PrinterDC(const PrinterDC&) = delete;
  PrinterDC& operator=(const PrinterDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

std::shared_ptr<WatermarkFeature> WatermarkRenderStyleFeature::create(WatermarkFeatureDefRef definition,
                                                                      std::shared_ptr<WatermarkStore> store) {
  return MakeWatermarkFeature<WatermarkRenderStyleFeature>(std::move(definition), std::move(store));
}

std::shared_ptr<WatermarkFeature> WatermarkRenderFontFeature::create(WatermarkFeatureDefRef definition,
                                                                     std::shared_ptr<WatermarkStore> store,
                                                                     std::u16string printerName, int32_t creationMode) {
  return MakeWatermarkFeature<WatermarkRenderFontFeature>(std::move(definition), std::move(store),
                                                          std::move(printerName), creationMode);
}

WatermarkRenderFontFeature::WatermarkRenderFontFeature(WatermarkFeatureDefRef definition,
                                                       std::shared_ptr<WatermarkStore> store,
                                                       std::u16string printerName, int32_t creationMode)
    : WatermarkSimpleFeature(std::move(definition), std::move(store)),
      printerName_(std::move(printerName)),
      creationMode_(creationMode) {}

int32_t WatermarkRenderFontFeature::styleNumber(const std::u16string& style) {
  for (const StyleNumber& row : kStyleNumbers)
    if (style == row.option) return row.number;
  return 0;
}

bool WatermarkRenderFontFeature::update(bool /*editing*/, WatermarkFeatureSet& set,
                                        const PluginValueAccessRef& valueAccess) {
  const FeatureContext context = buildContext(set, valueAccess);
  // In any other creation mode the render font is left as it stands, and only the constraint is
  // reported.
  if (creationMode_ == 1) {
    std::u16string font, style, renderFont, renderStyle;
    if (!context.lookup(u"wmk_font", font)) font.clear();
    if (!context.lookup(u"wmk_fontstyle", style)) style.clear();
    resolveFont(font, style, renderFont, renderStyle);
    // Face and style are replaced together or not at all. A missing style leaves renderStyle empty
    // unless the printer's own face is used, and then the former pair stays.
    if (!renderFont.empty() && !renderStyle.empty()) {
      definition_->currentValue = renderFont;
      if (const WatermarkFeatureRef styleFeature = findFeature(set, u"wmk_renderfontstyle"))
        styleFeature->setValue(renderStyle, set);
    }
  }
  return isConstrained(context);
}

void WatermarkRenderFontFeature::resolveFont(const std::u16string& font, const std::u16string& style,
                                             std::u16string& renderFont, std::u16string& renderStyle) {
  renderFont.clear();
  renderStyle.clear();
  // An empty answer means the printer names no face of its own, or could not be asked.
  const std::u16string printerFace = printerFaceOf(font, styleNumber(style));
  // Worked out afresh at every update, also when the printer's face is the
  // one already printed with: the style printed follows the style chosen.
  if (printerFace.empty()) {
    // The chosen face is used when its file opens; the chosen style is kept with it, to be applied
    // when drawing.
    renderFont = hasFontFile(font) ? font : fallbackFont(font);
    renderStyle = style;
  } else if (hasFontFile(printerFace)) {
    renderFont = printerFace;
    // The printer's face was looked up with the style number included, so the style must not be
    // applied a second time. Bold, for example, asks with number 1 and then prints the answer as
    // regular.
    renderStyle = kRegular;
  } else {
    renderFont = fallbackFont(font);
    // The fallback face is looked up with style 0, so here the chosen style still has to travel
    // along.
    renderStyle = style;
  }
}

std::u16string WatermarkRenderFontFeature::printerFaceOf(const std::u16string& face, int32_t style) {
  const std::pair<std::u16string, int32_t> key{face, style};
  auto known = printerFaces_.find(key);
  if (known != printerFaces_.end()) return known->second;
  std::u16string answer;
  {
    PrinterDC dc(printerName_);
    if (dc.get()) answer = FontList::resolveForDC(dc.get(), face, style);
  }
  // Empty answers are kept as well, so the same question does not open a device context at each
  // update.
  printerFaces_[key] = answer;
  return answer;
}

bool WatermarkRenderFontFeature::hasFontFile(const std::u16string& face) {
  try {
    // The face's TrueType file as the font download opens it: a file that
    // is missing or cannot be read as a font does not count.
    if (face.empty()) return false;
    // A source of its own for each question, so nothing registered here outlasts the test.
    TrueTypeFontSource source;
    return source.RegistFont(face);
  } catch (...) {
    return false;
  }
}

std::u16string WatermarkRenderFontFeature::fallbackFont(const std::u16string& face) {
  // Second choice is the printer's face for the plain style, and the default GUI face is the last
  // resort. That last name is returned without testing its file.
  const std::u16string answer = printerFaceOf(face, 0);
  if (answer.empty() || !hasFontFile(answer)) return defaultGuiFaceName();
  return answer;
}
