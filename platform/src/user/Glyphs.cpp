/*
 * Builds the shapes of the standard controls from solid rectangles through fillRect and frameRect,
 * so no font or bitmap is involved. Nothing is kept between calls: each shape follows from the box
 * and the flags passed in. A scroll bar is the composite case: drawScrollBar asks thumbSpan where
 * the thumb lies, and that one answer both places the thumb and decides whether the two arrow
 * buttons look usable.
 */
#include "Glyphs.h"

#include <algorithm>
#include <cmath>

namespace tesnav::user {

void drawArrow(HDC dc, const RECT& box, Arrow direction, COLORREF color) {
  const int width = box.right - box.left, height = box.bottom - box.top;
  const bool vertical = direction == Arrow::Up || direction == Arrow::Down;
  // Half the base: 4 pixels in a normal button, less in a small one.
  const int half = std::max(1, std::min(4, (std::min(width, height) - 4) / 2));
  const int cx = box.left + width / 2, cy = box.top + height / 2;
  for (int k = 0; k <= half; ++k) {
    // Row k from the tip: 2k+1 pixels wide.
    if (vertical) {
      // With half = 4 an Up arrow has its tip at cy - 2 and its base at cy + 2; Down counts the
      // same rows from the other end.
      const int y = direction == Arrow::Up ? cy - half / 2 + k : cy + half / 2 - k;
      fillRect(dc, RECT{cx - k, y, cx + k + 1, y + 1}, color);
    } else {
      const int x = direction == Arrow::Left ? cx - half / 2 + k : cx + half / 2 - k;
      fillRect(dc, RECT{x, cy - k, x + 1, cy + k + 1}, color);
    }
  }
}

void drawArrowButton(HDC dc, const RECT& box, Arrow direction, bool enabled, bool pushed) {
  fillRect(dc, box, gdi::systemColor(pushed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  frameRect(dc, box, gdi::systemColor(COLOR_BTNSHADOW));
  drawArrow(dc, box, direction, gdi::systemColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

namespace {

// A disc `diameter` pixels across with its top-left corner at (left, top),
// drawn as one span a row.
void fillDisc(HDC dc, int left, int top, int diameter, COLORREF color) {
  const double radius = diameter / 2.0;
  for (int row = 0; row < diameter; ++row) {
    // A row is measured at its middle, hence the 0.5. With diameter 13, row 6 has dy 0 and spans
    // all 13 pixels, while row 0 has dy -6 and half 2.5, which fills columns 4 to 8.
    const double dy = row + 0.5 - radius;
    const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
    const int from = left + static_cast<int>(std::lround(radius - half));
    const int to = left + static_cast<int>(std::lround(radius + half));
    if (to > from) fillRect(dc, RECT{from, top + row, to, top + row + 1}, color);
  }
}

}  // namespace

void drawRadioMark(HDC dc, const RECT& box, UINT check, bool enabled) {
  const int size = std::min(box.right - box.left, box.bottom - box.top);
  fillDisc(dc, box.left, box.top, size, gdi::systemColor(COLOR_BTNSHADOW));
  // The ring is the rim of the first disc that this smaller one leaves uncovered, so the order of
  // the two matters.
  fillDisc(dc, box.left + 1, box.top + 1, size - 2, gdi::systemColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  if (check == BST_UNCHECKED) return;
  const bool dark = check == BST_CHECKED && enabled;
  // In a 13-pixel box the dot is 5 pixels across. At a size of 8 or less the diameter is not
  // positive and fillDisc draws nothing.
  fillDisc(dc, box.left + 4, box.top + 4, size - 8, gdi::systemColor(dark ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

void drawCheckMark(HDC dc, const RECT& box, COLORREF color) {
  // Seven columns three pixels high: down for three, then up for four.
  const int left = box.left + (box.right - box.left - 7) / 2, top = box.top + (box.bottom - box.top - 7) / 2;
  for (int i = 0; i < 7; ++i) {
    // The column tops run 2, 3, 4, 3, 2, 1, 0, which with three-pixel columns makes the mark 7
    // pixels high.
    const int y = top + (i <= 2 ? 2 + i : 4 - (i - 2));
    fillRect(dc, RECT{left + i, y, left + i + 1, y + 3}, color);
  }
}

void drawCross(HDC dc, const RECT& box, COLORREF color) {
  const int size = std::min(box.right - box.left, box.bottom - box.top) - 8;
  const int left = box.left + (box.right - box.left - size) / 2, top = box.top + (box.bottom - box.top - size) / 2;
  for (int i = 0; i < size; ++i) {
    // The min here and the max below trim the second pixel on the last row, so both strokes stay
    // inside the square.
    fillRect(dc, RECT{left + i, top + i, left + std::min(i + 2, size), top + i + 1}, color);
    fillRect(dc, RECT{left + std::max(size - i - 2, 0), top + i, left + size - i, top + i + 1}, color);
  }
}

ThumbSpan thumbSpan(const ScrollState& s, int length) {
  const int track = length - 2 * kScrollArrow;
  const int range = s.max - s.min + 1;
  // A page that covers the whole range also gives an empty span, since there is nowhere to scroll
  // to.
  if (track < 8 || range <= 0 || (s.page && static_cast<int>(s.page) >= range)) return {};
  // The thumb shows the page's share of the range, at least 8 pixels.
  const int page = s.page ? static_cast<int>(s.page) : 1;
  // The product is taken in long long because a large range could overflow an int.
  const int size = std::max(8, static_cast<int>(static_cast<long long>(track) * page / range));
  // The number of steps the thumb can take. For range 0 to 99, page 10 and length 134, the track
  // is 100, the thumb 10 and the steps 90, so position 45 puts the thumb at 62 to 72. The lower
  // limit of 1 keeps the division below from dividing by zero.
  const int positions = std::max(1, range - (s.page ? page : 1));
  const int at = std::clamp(s.pos - s.min, 0, positions);
  const int start = kScrollArrow + static_cast<int>(static_cast<long long>(track - size) * at / positions);
  return {start, start + size};
}

void drawScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollState& s, bool enabled) {
  fillRect(dc, bar, gdi::systemColor(COLOR_SCROLLBAR));
  const int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  // A bar shorter than two arrows gives each button half its length; thumbSpan then finds no room
  // for a thumb.
  const int arrow = std::min(kScrollArrow, length / 2);
  RECT first = bar, second = bar;
  if (vertical)
    first.bottom = bar.top + arrow, second.top = bar.bottom - arrow;
  else
    first.right = bar.left + arrow, second.left = bar.right - arrow;
  const ThumbSpan thumb = thumbSpan(s, length);
  // Without a thumb the arrows are drawn grey even on an enabled bar.
  const bool active = enabled && thumb.end > thumb.start;
  drawArrowButton(dc, first, vertical ? Arrow::Up : Arrow::Left, active);
  drawArrowButton(dc, second, vertical ? Arrow::Down : Arrow::Right, active);
  if (!active) return;
  RECT box = bar;
  if (vertical)
    box.top = bar.top + thumb.start, box.bottom = bar.top + thumb.end;
  else
    box.left = bar.left + thumb.start, box.right = bar.left + thumb.end;
  fillRect(dc, box, gdi::systemColor(COLOR_BTNFACE));
  frameRect(dc, box, gdi::systemColor(COLOR_BTNSHADOW));
}

}  // namespace tesnav::user
