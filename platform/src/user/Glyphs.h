// The small shapes the standard controls are drawn with: arrows on buttons
// (drop-down fields, scroll bars, up-down and tab scroll buttons), the round
// mark of a radio button, the tick of a check box, the cross of a caption's
// close box, and a whole scroll bar with its arrows and thumb.
#pragma once

#include "UserInternal.h"

namespace tesnav::user {

enum class Arrow { Up, Down, Left, Right };

// A filled triangle pointing that way, centred in the box.
void drawArrow(HDC dc, const RECT& box, Arrow direction, COLORREF color);
// A push-button face (frame and fill) with an arrow: the buttons at the ends
// of a scroll bar, the drop-down button of a combo box.
void drawArrowButton(HDC dc, const RECT& box, Arrow direction, bool enabled, bool pushed = false);
// The 13-pixel round mark of a radio button in the box: a ring, white
// inside, with a dot when checked (grey when indeterminate or disabled).
void drawRadioMark(HDC dc, const RECT& box, UINT check, bool enabled);
// The tick of a checked check box, 7 by 7 pixels centred in the box.
void drawCheckMark(HDC dc, const RECT& box, COLORREF color);
// The cross of a close box, two diagonals two pixels thick, 4 pixels in from the box's edges.
void drawCross(HDC dc, const RECT& box, COLORREF color);

// Where a scroll bar's thumb lies along a bar `length` pixels long, arrows
// included; empty (start == end) when the range is empty or the bar too short.
struct ThumbSpan {
  int start = 0;
  int end = 0;
};
constexpr int kScrollArrow = 17;
ThumbSpan thumbSpan(const ScrollState& s, int length);
// A whole bar in `bar` of the DC: arrows, track and thumb.
void drawScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollState& s, bool enabled);

}  // namespace tesnav::user
