/*
 * Turns a checked JSON page into the compact PageItems form and gives its texts back. pageItemsOf
 * empties the target and passes each element of "items" to a Converter, which appends fills,
 * strokes, clips, numbers and texts to the page's arrays and keeps only their indexes in the item.
 * An absent member leaves the default, kNone for an index. The conversion does not validate, so
 * the checks must have passed first.
 */
#include "PageItems.h"

#include <cstring>
#include <stdexcept>

const char* const kItemTypes[8] = {"text", "line", "polyline", "polygon", "bezier", "rectangle", "ellipse", "image"};
const char* const kHatches[6] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};

namespace {

// An index of the next element of an array, which indexes of 32 bits reach.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename T>
uint32_t nextIndex(const std::vector<T>& v) {
  // The size kNone is refused too: an element there would get the index that means "no value". The
  // adders call this before appending, so a throw leaves their array unchanged.
  if (v.size() >= kNone) throw std::length_error("a page too large for the host's page form");
  return uint32_t(v.size());
}

}  // namespace

bool drawablePoints(ItemType type, size_t count) {
  switch (type) {
    case ItemType::Line:
    case ItemType::Polyline:
    case ItemType::Polygon:
      return count >= 2;
    case ItemType::Bezier:
      // A start and three points a curve: 4, 7 or 10 points pass, while 5 fails as 4 % 3 is 1.
      return count >= 4 && (count - 1) % 3 == 0;
    default:
      return true;
  }
}

std::string_view PageItems::text(uint32_t index, std::string_view fallback) const {
  if (index == kNone) return fallback;
  // Texts lie end to end, so one begins where the one before ends: after "ab" and "cde" textEnds_
  // is {2, 5}, and index 1 gives 3 characters from 2. The view points into chars_ and does not
  // outlast a change to it.
  const uint64_t begin = index ? textEnds_[index - 1] : 0;
  return std::string_view(chars_).substr(size_t(begin), size_t(textEnds_[index] - begin));
}

PageItem& PageItems::addItem() {
  // Called for its size check alone. The reference returned holds until the next addItem, which
  // may move the items.
  nextIndex(items_);
  return items_.emplace_back();
}

uint32_t PageItems::addFill(const PageFill& fill) {
  const uint32_t at = nextIndex(fills_);
  fills_.push_back(fill);
  return at;
}

uint32_t PageItems::addStroke(const PageStroke& stroke) {
  const uint32_t at = nextIndex(strokes_);
  strokes_.push_back(stroke);
  return at;
}

uint32_t PageItems::addClip(const PageClip& clip) {
  const uint32_t at = nextIndex(clips_);
  clips_.push_back(clip);
  return at;
}

uint32_t PageItems::addNumber(double n) {
  const uint32_t at = nextIndex(numbers_);
  numbers_.push_back(n);
  return at;
}

uint32_t PageItems::addText(std::string_view text) {
  const uint32_t at = nextIndex(textEnds_);
  chars_.append(text);
  textEnds_.push_back(chars_.size());
  return at;
}

void PageItems::clear() {
  items_.clear();
  fills_.clear();
  strokes_.clear();
  clips_.clear();
  numbers_.clear();
  chars_.clear();
  textEnds_.clear();
}

void PageItems::shrink() {
  items_.shrink_to_fit();
  fills_.shrink_to_fit();
  strokes_.shrink_to_fit();
  clips_.shrink_to_fit();
  numbers_.shrink_to_fit();
  chars_.shrink_to_fit();
  textEnds_.shrink_to_fit();
}

int32_t colourOf(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return kNoColour;
  int32_t rgb = 0;
  for (size_t i = 1; i < 7; ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return kNoColour;
    // "#000010" gives 1 at the fifth digit, then 1 * 16 + 0 = 16. Six digits reach 0xFFFFFF at
    // most, so no colour equals kNoColour.
    rgb = rgb * 16 + digit;
  }
  return rgb;
}

namespace {

// The members of a checked page, each read as the checks found it.
class Converter {
 public:
  explicit Converter(PageItems& page) : page_(page) {}

  void item(const Json::Value& v) {
    PageItem& item = page_.addItem();
    // The name must be in the table: indexOf gives -1 for others, which is no ItemType.
    item.type = ItemType(indexOf(v["type"].asString(), kItemTypes));
    flag(v, "bold", item.bold);
    flag(v, "italic", item.italic);
    flag(v, "closed", item.closed);
    flag(v, "winding", item.winding);
    item.color = colour(v, "color");
    number(v, "x", item.x);
    number(v, "y", item.y);
    number(v, "size", item.size);
    if (const Json::Value* rect = member(v, "rect")) item.rect = numbers(*rect);
    if (const Json::Value* points = member(v, "points")) {
      item.pointCount = points->size();
      for (const Json::Value& point : *points) {
        const uint32_t at = numbers(point);
        // Only the first point's index is kept, as the rest follow directly: three points added
        // after 6 numbers give points 6, pointCount 3 and numbers 6 to 11. An empty list leaves
        // kNone.
        if (item.points == kNone) item.points = at;
      }
    }
    item.text = text(v, "text");
    item.face = text(v, "face");
    item.file = text(v, "file");
    if (const Json::Value* fill = member(v, "fill")) item.fill = page_.addFill(fillOf(*fill));
    if (const Json::Value* stroke = member(v, "stroke")) {
      PageStroke s;
      s.color = colour(*stroke, "color");
      number(*stroke, "width", s.width);
      item.stroke = page_.addStroke(s);
    }
    if (const Json::Value* clip = member(v, "clip")) item.clip = page_.addClip(clipOf(*clip));
  }

 private:
  static const Json::Value* member(const Json::Value& v, const char* name) {
    return v.find(name, name + std::strlen(name));
  }
  static void flag(const Json::Value& v, const char* name, bool& to) {
    if (const Json::Value* m = member(v, name)) to = m->asBool();
  }
  static void number(const Json::Value& v, const char* name, double& to) {
    if (const Json::Value* m = member(v, name)) to = m->asDouble();
  }
  static int32_t colour(const Json::Value& v, const char* name) {
    const Json::Value* m = member(v, name);
    return m ? colourOf(m->asString()) : kNoColour;
  }
  uint32_t text(const Json::Value& v, const char* name) {
    const Json::Value* m = member(v, name);
    if (!m) return kNone;
    const char *begin = nullptr, *end = nullptr;
    // Taking both ends keeps a zero byte inside the text, where a C string would stop.
    m->getString(&begin, &end);
    return page_.addText(std::string_view(begin, size_t(end - begin)));
  }
  // The numbers of a point or rectangle, in order; the index of the first.
  uint32_t numbers(const Json::Value& v) {
    // Read before adding, the count is the index the first number will get.
    const uint32_t first = page_.numberCount();
    for (const Json::Value& n : v) page_.addNumber(n.asDouble());
    return first;
  }

  PageFill fillOf(const Json::Value& v) {
    PageFill f;
    f.solid = colour(v, "solid");
    f.color = colour(v, "color");
    f.background = colour(v, "background");
    if (const Json::Value* hatch = member(v, "hatch")) f.hatch = int8_t(indexOf(hatch->asString(), kHatches));
    f.pattern = text(v, "pattern");
    flag(v, "transparent", f.transparent);
    return f;
  }

  PageClip clipOf(const Json::Value& v) {
    PageClip c;
    if (const Json::Value* rects = member(v, "rects")) {
      // Set even for an empty list, which stays distinct from Whole: Rects with count 0 and first
      // kNone. When both members are present, "rects" wins over "ellipse".
      c.kind = PageClip::Rects;
      c.count = rects->size();
      for (const Json::Value& r : *rects) {
        const uint32_t at = numbers(r);
        if (c.first == kNone) c.first = at;
      }
    } else if (const Json::Value* ellipse = member(v, "ellipse")) {
      c.kind = PageClip::Ellipse;
      c.first = numbers(*ellipse);
    }
    return c;
  }

  PageItems& page_;
};

}  // namespace

void pageItemsOf(const Json::Value& page, PageItems& items) {
  items.clear();
  Converter converter(items);
  static constexpr char kItemsName[] = "items";
  if (const Json::Value* list = page.find(kItemsName, kItemsName + 5))
    for (const Json::Value& item : *list) converter.item(item);
}
