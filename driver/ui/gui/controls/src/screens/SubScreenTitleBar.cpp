// The sub-screen's title bar: bands of colour gradients over the content
// area, from a colour scheme of the title-bar colour document, and the
// wording of the content's name on them.
#include <algorithm>

#include "DialogUnitScale.h"
#include "JsonHelper.h"
#include "LocalStorage.h"
#include "ResourceUri.h"
#include "StoragePathHelpers.h"
#include "SubScreen.h"
#include "Wordings.h"

namespace {

// Must equal the height by which createWindows lowers the content, or the bands would overlap it
// or leave a gap.
constexpr int32_t kTitleBarHeight = 30;
// The height of a one-line label, in layout units.
constexpr int32_t kLabelHeight = 14;

// Values out of range are limited, not wrapped: 300 becomes 255 and -5 becomes 0.
uint8_t channel(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Three integers make a colour; fewer make none.
bool toColour(const std::vector<int32_t>& values, SubScreen::Colour& colour) {
  if (values.size() < 3) return false;
  colour = {channel(values[0]), channel(values[1]), channel(values[2])};
  return true;
}

// Used when the scheme lists no bars: two bars of three colours each.
const std::vector<SubScreen::Bar>& builtInBars() {
  static const std::vector<SubScreen::Bar> bars{{{224, 232, 248}, {208, 224, 240}, {192, 208, 232}},
                                                {{176, 200, 224}, {184, 208, 232}, {208, 232, 240}}};
  return bars;
}

const SubScreen::Colour kBuiltInTitle{47, 54, 153};

// GradientFill takes 16-bit channels with the intensity in the high byte, so 224 becomes 57344.
COLOR16 wide(uint8_t byte) { return static_cast<COLOR16>(byte << 8); }

}  // namespace

// Finds the colour scheme's reference in the storage defaults and reads its title colour and bars.
// It is called at each paint, so the result is kept until the reference changes.
void SubScreen::loadTitleBarColours() {
  if (!(flags_ & TitleBar)) return;
  const std::shared_ptr<LocalStorage>& storage = localStorage();
  std::u16string reference;
  if (storage) {
    const auto [section, name] = storage->getDefaultsDocument();
    reference = readStorageText(*storage, section, name, u".subscreen_titlebar_color");
    // The second key counts only where the first is empty.
    if (reference.empty()) reference = readStorageText(*storage, section, name, u".subscreen_titlebar_color_uri");
  }
  if (reference == colourScheme_ && !barColours_.empty()) return;
  colourScheme_ = reference;
  barColours_.clear();
  // A plain reference names a scheme within the default document; a resource URI replaces section,
  // document and path together.
  LocalUriParts source{u"gui/config", u"titlebarcolor", u"." + reference};
  if (ResourceUriResolver::isResourceUri(reference)) source = ResourceUriResolver::splitLocalUri(reference);
  const Json::Value* document = storage ? storage->getDocument(source.section, source.name) : nullptr;
  // If the entry has fewer than three numbers, the title colour stays as it was.
  if (document) toColour(readStorageIntArray(*document, source.path + u".title"), titleColour_);
  const uint32_t bars = document ? JsonGetSizeAt(*document, source.path + u".bar") : 0;
  for (uint32_t i = 0; i < bars; ++i) {
    // The index fills the % in the path, so the second bar is read at .bar[1] and its third colour
    // at .bar[1][2].
    const JsonPathArgs barIndex{static_cast<int32_t>(i)};
    const uint32_t colours = JsonGetSizeAt(*document, source.path + u".bar[%]", barIndex);
    Bar bar;
    for (uint32_t j = 0; j < colours; ++j) {
      Colour colour;
      if (toColour(readStorageIntArray(*document, source.path + u".bar[%][%]",
                                       {static_cast<int32_t>(i), static_cast<int32_t>(j)}),
                   colour))
        bar.push_back(colour);
    }
    // A gradient needs two ends, so a single colour is doubled and gives a plain band.
    if (bar.size() == 1) bar.push_back(bar.front());
    if (!bar.empty()) barColours_.push_back(bar);
  }
  if (bars == 0) {
    barColours_ = builtInBars();
    titleColour_ = kBuiltInTitle;
  }
}

// Splits the title's height evenly among the gradients of the bars, from top to bottom. A bar of n
// colours has n - 1 gradients, so the built-in bars give 4.
void SubScreen::paintTitleBars(HDC dc) {
  if (barColours_.empty()) return;
  int32_t segments = 0;
  for (const Bar& bar : barColours_) segments += static_cast<int32_t>(bar.size()) - 1;
  // Protects the divisions below from a zero count.
  if (segments <= 0) return;
  const int32_t height = ScaleDialogY(kTitleBarHeight);
  int32_t k = 0;
  for (const Bar& bar : barColours_) {
    // k runs on across the bars while i starts again in each one.
    for (size_t i = 0; i + 1 < bar.size(); ++i, ++k) {
      const Colour& top = bar[i];
      const Colour& bottom = bar[i + 1];
      TRIVERTEX vertices[2]{};
      vertices[0].x = pixelRect_.x - 1;
      // Measured up from the content's top. With a height of 60 and 4 segments, the first runs
      // from 60 to 45 above it. Each lower edge uses the same formula as the next upper edge, so
      // rounding leaves no gaps.
      vertices[0].y = pixelRect_.y - height * (segments - k) / segments;
      vertices[0].Red = wide(top.red);
      vertices[0].Green = wide(top.green);
      vertices[0].Blue = wide(top.blue);
      vertices[1].x = pixelRect_.x + pixelRect_.width + 1;
      vertices[1].y = pixelRect_.y - height * (segments - k - 1) / segments;
      vertices[1].Red = wide(bottom.red);
      vertices[1].Green = wide(bottom.green);
      vertices[1].Blue = wide(bottom.blue);
      GRADIENT_RECT mesh{0, 1};
      GradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
    }
  }
}

void SubScreen::paintTitle(HDC dc) {
  HWND fontWindow = innerWindow();
  // The font createChildWindow handed down; without one the text uses what the device context
  // already has.
  HGDIOBJ font = fontWindow ? reinterpret_cast<HGDIOBJ>(SendMessageW(fontWindow, WM_GETFONT, 0, 0)) : nullptr;
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, RGB(titleColour_.red, titleColour_.green, titleColour_.blue));
  const std::u16string text = wordingOf(metaData(), getName(), getName());
  // Centres a 14-unit label in the 30-unit band: it starts 22 units above the content, leaving 8
  // above and 8 below.
  TextOutW(dc, pixelRect_.x + ScaleDialogX(10), pixelRect_.y - ScaleDialogY((kLabelHeight + kTitleBarHeight) / 2),
           text.c_str(), static_cast<int>(text.size()));
  // The device context belongs to the caller, so font, colour and mode are put back.
  if (oldFont) SelectObject(dc, oldFont);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}
