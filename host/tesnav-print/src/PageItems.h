// A page of a description as the host keeps it once it is checked: its
// drawing items in a compact form that the file checks and the drawing
// read, each value already of the type the checks passed. Numbers of the
// points, rectangles and clips lie in one array of the page, texts in one
// string of the page, and what only some items have (a fill, a stroke, a
// clip) in tables of its own, so that an item costs a few dozen bytes.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The item types and hatch names in their order (the values of ItemType
// and PageFill::hatch).
extern const char* const kItemTypes[8];
extern const char* const kHatches[6];

enum class ItemType : uint8_t { Text, Line, Polyline, Polygon, Bezier, Rectangle, Ellipse, Image };

// An index into one of a page's arrays; kNone where the item has no such value.
constexpr uint32_t kNone = UINT32_MAX;
// "#RRGGBB" kept as 0xRRGGBB; kNoColour where none is given.
constexpr int32_t kNoColour = -1;

struct PageFill {
  int32_t solid = kNoColour, color = kNoColour, background = kNoColour;
  int8_t hatch = -1;          // an index of kHatches; -1 without
  uint32_t pattern = kNone;   // a text of the page
  bool transparent = false;
};

struct PageStroke {
  int32_t color = kNoColour;
  double width = 1.0;
};

struct PageClip {
  enum Kind : uint8_t { Whole, Rects, Ellipse } kind = Whole;
  uint32_t first = kNone;  // the numbers of its rectangles (or of its ellipse's)
  uint32_t count = 0;      // rectangles
};

// One drawing item, with the defaults the drawing takes where the item
// gives none.
struct PageItem {
  ItemType type = ItemType::Text;
  bool bold = false, italic = false, closed = false, winding = true;
  int32_t color = kNoColour;
  uint32_t rect = kNone;          // four numbers of the page
  uint32_t points = kNone;        // two numbers a point
  uint32_t pointCount = 0;
  uint32_t text = kNone, face = kNone, file = kNone;  // texts of the page
  uint32_t fill = kNone, stroke = kNone, clip = kNone;
  double x = 0, y = 0, size = 12.0;
};

class PageItems {
 public:
  const std::vector<PageItem>& items() const { return items_; }
  const PageFill* fill(const PageItem& item) const { return item.fill == kNone ? nullptr : &fills_[item.fill]; }
  const PageStroke* stroke(const PageItem& item) const {
    return item.stroke == kNone ? nullptr : &strokes_[item.stroke];
  }
  const PageClip* clip(const PageItem& item) const { return item.clip == kNone ? nullptr : &clips_[item.clip]; }
  // The numbers from an index (null for kNone).
  const double* numbers(uint32_t first) const { return first == kNone ? nullptr : &numbers_[first]; }
  // A text of the page; `fallback` for kNone.
  std::string_view text(uint32_t index, std::string_view fallback = {}) const;

  // Building a page: each adds a value and gives its index.
  PageItem& addItem();
  uint32_t addFill(const PageFill& fill);
  uint32_t addStroke(const PageStroke& stroke);
  uint32_t addClip(const PageClip& clip);
  uint32_t addNumber(double n);
  uint32_t numberCount() const { return uint32_t(numbers_.size()); }
  uint32_t addText(std::string_view text);
  void clear();
  // Gives back what the building reserved beyond the page.
  void shrink();

  // Each of the page's arrays (a std::vector or the std::string of its
  // texts) handed to f, always in the same order, so that a page can be
  // kept as the bytes of its arrays (KeptPages.h).
  template <typename F>
  void eachArray(F&& f) const {
    each(*this, f);
  }
  template <typename F>
  void eachArray(F&& f) {
    each(*this, f);
  }
  static constexpr size_t kArrays = 7;

 private:
  template <typename Self, typename F>
  static void each(Self& self, F& f) {
    f(self.items_);
    f(self.fills_);
    f(self.strokes_);
    f(self.clips_);
    f(self.numbers_);
    f(self.chars_);
    f(self.textEnds_);
  }

  std::vector<PageItem> items_;
  std::vector<PageFill> fills_;
  std::vector<PageStroke> strokes_;
  std::vector<PageClip> clips_;
  std::vector<double> numbers_;
  std::string chars_;
  std::vector<uint64_t> textEnds_;  // where each text ends in chars_
};

// The index of a name in a table of names; -1 when it is none of them.
template <size_t N>
int indexOf(std::string_view name, const char* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (name == names[i]) return int(i);
  return -1;
}

// "#RRGGBB" as 0xRRGGBB; kNoColour for any other text.
int32_t colourOf(std::string_view text);

// True when `count` points draw an item of the type: a line, polyline or
// polygon takes two at least, a Bézier curve a start and three for each
// curve; the other types draw no points.
bool drawablePoints(ItemType type, size_t count);

// The compact form of a page the checks passed (checkPage).
void pageItemsOf(const Json::Value& page, PageItems& items);
