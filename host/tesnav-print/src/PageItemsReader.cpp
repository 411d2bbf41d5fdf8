#include "PageItemsReader.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "DescriptionReader.h"
#include "StrictJsonParser.h"

namespace {

// What the value after a member's name is for.
enum class Field : uint8_t {
  None,
  Items,
  Type,
  Text,
  Face,
  Color,
  File,
  Bold,
  Italic,
  Closed,
  Winding,
  X,
  Y,
  Size,
  Rect,
  Points,
  Fill,
  Stroke,
  Clip,
  Solid,
  Hatch,
  Pattern,
  FillColor,
  Background,
  Transparent,
  StrokeColor,
  Width,
  Rects,
  Ellipse,
};

struct Name {
  const char* name;
  Field field;
};

// The members of an item, of its fill, stroke and clip (the checks' tables).
const Name kItemNames[] = {
    {"type", Field::Type},       {"text", Field::Text},     {"face", Field::Face},   {"color", Field::Color},
    {"file", Field::File},       {"bold", Field::Bold},     {"italic", Field::Italic}, {"closed", Field::Closed},
    {"winding", Field::Winding}, {"x", Field::X},           {"y", Field::Y},         {"size", Field::Size},
    {"rect", Field::Rect},       {"points", Field::Points}, {"fill", Field::Fill},   {"stroke", Field::Stroke},
    {"clip", Field::Clip},
};
const Name kFillNames[] = {{"solid", Field::Solid},         {"hatch", Field::Hatch},
                           {"pattern", Field::Pattern},     {"color", Field::FillColor},
                           {"background", Field::Background}, {"transparent", Field::Transparent}};
const Name kStrokeNames[] = {{"color", Field::StrokeColor}, {"width", Field::Width}};
const Name kClipNames[] = {{"rects", Field::Rects}, {"ellipse", Field::Ellipse}};

// Where the reading is.
enum class At : uint8_t { Start, Page, Items, Item, Fill, Stroke, Clip, PointList, RectList, Numbers, Done };

bool inNumber(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

bool inRange(double d, double low, bool lowIncluded) {
  return d <= kCoordinateLimit && d >= low && (lowIncluded || d != low);
}

// The reader's input: the page's text a piece at a time.
class PieceStream {
 public:
  using Ch = char;
  explicit PieceStream(const PageText& text) : text_(text) {}
  Ch Peek() { return at_ != end_ || more() ? *at_ : '\0'; }
  Ch Take() { return at_ != end_ || more() ? *at_++ : '\0'; }
  size_t Tell() const { return size_t(before_ + uint64_t(at_ - piece_)); }
  // The number that begins where the reader is, where the piece holds it
  // and what follows it: its form found in one pass. False, taking nothing,
  // for any other (one cut by the piece's end, a fault).
  bool numberInPiece(NumberForm& form) {
    const char* e = at_ != end_ ? numberForm(at_, end_, form) : nullptr;
    if (!e || e == end_ || inNumber(*e)) return false;
    at_ = e;
    return true;
  }
  // The string whose opening quote is where the reader is, past its closing
  // one: its characters as they lie where the piece holds it whole with no
  // escape, else gathered, each escape decoded as it comes (valid until the
  // next string). False for one that does not end, or holds a control
  // character or an escape the strict form declines.
  bool takeString(std::string_view& text) {
    if (plainStringInPiece(text)) return true;
    Take();
    decoded_.clear();
    for (;;) {
      if (at_ == end_ && !more()) return false;
      const char* run = at_;
      while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20) ++at_;
      decoded_.append(run, at_);
      if (at_ == end_) continue;
      const char c = *at_++;
      if (c == '"') break;
      if (c != '\\' || !escape()) return false;
    }
    text = decoded_;
    return true;
  }
  // Every piece read: the library's reader takes a zero byte for the end,
  // which may still be followed by text.
  bool atEnd() { return at_ == end_ && !more(); }
  // Past white space, as the library's reader skips it.
  void skipSpace() {
    for (;;) {
      while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
      if (at_ != end_ || !more()) return;
    }
  }
  // The characters that may make a number, taken from where the reader is:
  // where they lie when the piece holds them all, else gathered in `spill`.
  std::string_view takeNumber(std::string& spill) {
    const char* begin = at_;
    while (at_ != end_ && inNumber(*at_)) ++at_;
    if (at_ != end_) return std::string_view(begin, size_t(at_ - begin));
    spill.assign(begin, at_);
    while (inNumber(Peek())) spill += Take();
    return spill;
  }
  // The reader only reads.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

 private:
  // The string whose opening quote is where the reader is, past its closing
  // one, where the piece holds it whole with no escape or control
  // character: its characters as they lie. False, taking nothing, for any
  // other.
  bool plainStringInPiece(std::string_view& text) {
    if (at_ == end_) return false;
    const char* const first = at_ + 1;
    const char* q = first;
    while (q != end_ && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20) ++q;
    if (q == end_ || *q != '"') return false;
    text = std::string_view(first, size_t(q - first));
    at_ = q + 1;
    return true;
  }
  // The escape whose backslash was just taken, decoded onto decoded_: its
  // characters (a "\\u" escape of a surrogate's first half with the second's)
  // read as a string of their own.
  bool escape() {
    escape_.assign(1, '\\');
    const auto take = [&](size_t n) {
      for (; n; --n) {
        const Ch c = Take();
        if (c == '\0') return false;
        escape_ += c;
      }
      return true;
    };
    if (!take(1)) return false;
    if (escape_[1] == 'u') {
      if (!take(4)) return false;
      const bool firstHalf = (escape_[2] == 'd' || escape_[2] == 'D') && std::strchr("89abAB", escape_[3]);
      if (firstHalf && !take(6)) return false;
    }
    escape_ += '"';
    const char* end = escape_.data() + escape_.size();
    if (strictString(escape_.data(), end, escaped_) != end) return false;
    decoded_ += escaped_;
    return true;
  }

  bool more() {
    while (!done_) {
      before_ += uint64_t(end_ - piece_);
      piece_ = at_ = end_ = nullptr;
      if (!text_(piece_, end_)) {
        piece_ = at_ = end_ = nullptr;
        done_ = true;
        break;
      }
      at_ = piece_;
      if (at_ != end_) return true;
    }
    return false;
  }

  const PageText& text_;
  const char *piece_ = nullptr, *at_ = nullptr, *end_ = nullptr;
  std::string decoded_;           // a string gathered, its escapes decoded
  std::string escape_, escaped_;  // an escape, as it lies and decoded
  uint64_t before_ = 0;  // the text of the pieces before
  bool done_ = false;
};

// The reader's events, each taken where the page's form allows it and
// refused anywhere else.
class PageHandler {
 public:
  using Ch = char;
  explicit PageHandler(PageItems& page) : page_(page) {}
  bool done() const { return at_ == At::Done; }

  bool Null() { return false; }
  bool Bool(bool b) {
    switch (take()) {
      case Field::Bold:
        return item_->bold = b, true;
      case Field::Italic:
        return item_->italic = b, true;
      case Field::Closed:
        return item_->closed = b, true;
      case Field::Winding:
        return item_->winding = b, true;
      case Field::Transparent:
        return fill_.transparent = b, true;
      default:
        return false;
    }
  }
  // Numbers come as their text, each read here to the nearest double.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  // A number's text in the strict form, which the reader found; one the
  // strict reading declines is left to the whole reading (a whole number
  // beyond 64 bits lies beyond the coordinates' range anyway).
  bool number(const NumberForm& form) {
    StrictNumber strict;
    return strictValue(form, strict) && number(strict.value());
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    const std::string_view text(s, n);
    switch (take()) {
      case Field::Type:
        return named(text, kItemTypes, item_->type);
      case Field::Hatch:
        return named(text, kHatches, fill_.hatch);
      case Field::Text:
        return item_->text = page_.addText(text), true;
      case Field::Face:
        return item_->face = page_.addText(text), true;
      case Field::File:
        return item_->file = page_.addText(text), true;
      case Field::Pattern:
        return fill_.pattern = page_.addText(text), true;
      case Field::Color:
        return colour(text, item_->color);
      case Field::Solid:
        return colour(text, fill_.solid);
      case Field::FillColor:
        return colour(text, fill_.color);
      case Field::Background:
        return colour(text, fill_.background);
      case Field::StrokeColor:
        return colour(text, stroke_.color);
      default:
        return false;
    }
  }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    const std::string_view name(s, n);
    switch (at_) {
      case At::Page:
        // A page holds its items and nothing else.
        if (name != "items" || itemsSeen_) return false;
        itemsSeen_ = true;
        return field_ = Field::Items, true;
      case At::Item:
        return member(name, kItemNames, itemSeen_);
      case At::Fill:
        return member(name, kFillNames, innerSeen_);
      case At::Stroke:
        return member(name, kStrokeNames, innerSeen_);
      case At::Clip:
        return member(name, kClipNames, innerSeen_);
      default:
        return false;
    }
  }

  bool StartObject() {
    if (at_ == At::Start) return at_ = At::Page, true;
    if (at_ == At::Items) {
      item_ = &page_.addItem();
      itemSeen_ = 0;
      return at_ = At::Item, true;
    }
    if (at_ != At::Item) return false;
    innerSeen_ = 0;
    switch (take()) {
      case Field::Fill:
        fill_ = PageFill();
        return at_ = At::Fill, true;
      case Field::Stroke:
        stroke_ = PageStroke();
        return at_ = At::Stroke, true;
      case Field::Clip:
        rects_ = ellipse_ = kNone;
        rectCount_ = 0;
        return at_ = At::Clip, true;
      default:
        return false;
    }
  }
  bool EndObject(rapidjson::SizeType) {
    switch (at_) {
      case At::Page:
        return at_ = At::Done, true;
      case At::Item:
        // An item names its type, an image its file, and a line or curve
        // points enough to draw.
        if (!(itemSeen_ & bit(Field::Type)) || (item_->type == ItemType::Image && item_->file == kNone) ||
            !drawablePoints(item_->type, item_->pointCount))
          return false;
        return at_ = At::Items, true;
      case At::Fill:
        item_->fill = page_.addFill(fill_);
        return at_ = At::Item, true;
      case At::Stroke:
        item_->stroke = page_.addStroke(stroke_);
        return at_ = At::Item, true;
      case At::Clip:
        item_->clip = page_.addClip(clip());
        return at_ = At::Item, true;
      default:
        return false;
    }
  }
  bool StartArray() {
    switch (at_) {
      case At::PointList:
        return numbers(2, At::PointList), true;
      case At::RectList:
        return numbers(4, At::RectList), true;
      case At::Page:
        return take() == Field::Items && (at_ = At::Items, true);
      case At::Item:
      case At::Clip:
        break;
      default:
        return false;
    }
    const uint32_t first = page_.numberCount();
    switch (take()) {
      case Field::Rect:
        item_->rect = first;
        return numbers(4, At::Item), true;
      case Field::Ellipse:
        ellipse_ = first;
        return numbers(4, At::Clip), true;
      case Field::Points:
        listFirst_ = first;
        return at_ = At::PointList, true;
      case Field::Rects:
        rects_ = first;
        return at_ = At::RectList, true;
      default:
        return false;
    }
  }
  bool EndArray(rapidjson::SizeType count) {
    switch (at_) {
      case At::Numbers:
        return count_ == expected_ && (at_ = back_, true);
      case At::Items:
        return at_ = At::Page, true;
      case At::PointList:
        item_->pointCount = count;
        if (count) item_->points = listFirst_;
        return at_ = At::Item, true;
      case At::RectList:
        rectCount_ = count;
        return at_ = At::Clip, true;
      default:
        return false;
    }
  }

 private:
  static uint32_t bit(Field f) { return 1u << unsigned(f); }

  bool number(double d) {
    if (at_ == At::Numbers) {
      if (count_ == expected_ || !inRange(d, -kCoordinateLimit, true)) return false;
      page_.addNumber(d);
      ++count_;
      return true;
    }
    switch (take()) {
      case Field::X:
        return inRange(d, -kCoordinateLimit, true) && (item_->x = d, true);
      case Field::Y:
        return inRange(d, -kCoordinateLimit, true) && (item_->y = d, true);
      case Field::Size:
        return inRange(d, 0, false) && (item_->size = d, true);
      case Field::Width:
        return inRange(d, 0, true) && (stroke_.width = d, true);
      default:
        return false;
    }
  }

  // The field a value is for, taken.
  Field take() {
    const Field f = field_;
    field_ = Field::None;
    return f;
  }
  // A member's name: one of the table's, each at most once.
  template <size_t N>
  bool member(std::string_view name, const Name (&table)[N], uint32_t& seen) {
    for (const Name& n : table) {
      if (name != n.name) continue;
      if (seen & bit(n.field)) return false;
      seen |= bit(n.field);
      return field_ = n.field, true;
    }
    return false;
  }
  template <size_t N, typename T>
  static bool named(std::string_view text, const char* const (&names)[N], T& to) {
    const int index = indexOf(text, names);
    if (index < 0) return false;
    to = T(index);
    return true;
  }
  static bool colour(std::string_view text, int32_t& to) {
    to = colourOf(text);
    return to != kNoColour;
  }
  void numbers(uint32_t expected, At back) {
    expected_ = expected;
    count_ = 0;
    back_ = back;
    at_ = At::Numbers;
  }
  PageClip clip() const {
    PageClip c;
    if (rects_ != kNone) {
      c.kind = PageClip::Rects;
      c.count = rectCount_;
      if (rectCount_) c.first = rects_;
    } else if (ellipse_ != kNone) {
      c.kind = PageClip::Ellipse;
      c.first = ellipse_;
    }
    return c;
  }

  PageItems& page_;
  At at_ = At::Start, back_ = At::Start;
  Field field_ = Field::None;
  bool itemsSeen_ = false;
  PageItem* item_ = nullptr;  // the item being read
  uint32_t itemSeen_ = 0, innerSeen_ = 0;
  PageFill fill_;
  PageStroke stroke_;
  uint32_t rects_ = kNone, ellipse_ = kNone, rectCount_ = 0, listFirst_ = kNone;
  uint32_t expected_ = 0, count_ = 0;  // of a point's or rectangle's numbers
};

// The reader's flags: numbers come to the handler as their text.
constexpr unsigned kPageFlags = rapidjson::kParseNumbersAsStringsFlag;

}  // namespace

// A page's numbers are taken where they lie in the piece and read once,
// rather than a character at a time into the reader's own copy.
template <>
template <>
void rapidjson::Reader::ParseNumber<kPageFlags, PieceStream, PageHandler>(PieceStream& is, PageHandler& handler) {
  const size_t start = is.Tell();
  NumberForm form;
  std::string spill;
  if (!is.numberInPiece(form)) {
    const std::string_view text = is.takeNumber(spill);
    const char* end = text.data() + text.size();
    if (!numberForm(text.data(), end, form) || form.end != end) {
      SetParseError(kParseErrorValueInvalid, start);
      return;
    }
  }
  if (!handler.number(form)) SetParseError(kParseErrorTermination, start);
}

// A page's strings are read here, the plain ones handed over where they lie
// in the piece: the library's own string reading is never used (it would
// grow a stack the reader keeps for it).
template <>
template <>
void rapidjson::Reader::ParseString<kPageFlags, PieceStream, PageHandler>(PieceStream& is, PageHandler& handler,
                                                                         bool isKey) {
  const size_t start = is.Tell();
  std::string_view text;
  if (!is.takeString(text)) return SetParseError(kParseErrorStringInvalidEncoding, start);
  const auto size = rapidjson::SizeType(text.size());
  if (!(isKey ? handler.Key(text.data(), size, false) : handler.String(text.data(), size, false)))
    SetParseError(kParseErrorTermination, is.Tell());
}

template <>
void rapidjson::SkipWhitespace<PieceStream>(PieceStream& is) {
  is.skipSpace();
}

bool readPageItems(const PageText& text, PageItems& page) {
  page.clear();
  PieceStream in(text);
  PageHandler handler(page);
  rapidjson::Reader reader;
  // Numbers as their text, read to the nearest double as the library's
  // reader reads them.
  return !reader.Parse<kPageFlags>(in, handler).IsError() && handler.done() && in.atEnd();
}

bool readPageItems(const char* begin, const char* end, PageItems& page) {
  bool given = false;
  return readPageItems(
      [&](const char*& pieceBegin, const char*& pieceEnd) {
        if (given) return false;
        given = true;
        pieceBegin = begin;
        pieceEnd = end;
        return true;
      },
      page);
}
