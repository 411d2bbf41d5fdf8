/*
 * Scales dialog lengths from a design font to the measured one, and measures and wraps text in a
 * window's font. MeasureDialogUnits fills the shared scale that ScaleDialogX and ScaleDialogY
 * read, so it has to run before them for the measured values to count. WrapText asks GetTextWidth
 * for the width of the growing line.
 */
#include "DialogUnitScale.h"

#include "StringUtil.h"

DialogUnitScale& ModuleDialogUnitScale() {
  static DialogUnitScale scale;
  return scale;
}

void MeasureDialogUnits(HWND window) {
  DialogUnitScale& s = ModuleDialogUnitScale();
  // The first call decides: the flag is set even without a window, and the scale then keeps its
  // starting values.
  if (s.measured) return;
  if (window) {
    RECT r{0, 0, 100, 100};
    if (MapDialogRect(window, &r)) {
      // MapDialogRect turns x units into x * base / 4 pixels, and this reverses it: with a base
      // width of 8, 100 units become 200 pixels and 4 * 200 / 100 gives 8 again.
      s.measuredX = MulDiv(4, r.right, 100);
      s.measuredY = MulDiv(8, r.bottom, 100);
    }
  }
  s.measured = true;
}

int32_t ScaleDialogX(int32_t length) {
  const DialogUnitScale& s = ModuleDialogUnitScale();
  return MulDiv(length, s.measuredX, s.designX);
}

int32_t ScaleDialogY(int32_t length) {
  const DialogUnitScale& s = ModuleDialogUnitScale();
  return MulDiv(length, s.measuredY, s.designY);
}

// The width is that of the widest line and the height is the sum of the lines; a line that
// measures zero adds nothing.
TextExtent GetTextWidth(const std::u16string& text, HWND window, bool multiLine) {
  TextExtent extent;
  try {
    HDC dc = GetDC(window);
    if (!dc) return extent;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const WideStringList lines = multiLine ? SplitString(text, u"\n", true) : WideStringList{text};
    for (const std::u16string& line : lines) {
      SIZE size{0, 0};
      if (!GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size)) continue;
      if (size.cx > 0 && size.cy > 0) {
        if (size.cx > extent.width) extent.width = size.cx;
        extent.height += size.cy;
      }
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(window, dc);
  } catch (...) {
  }
  return extent;
}

std::u16string WrapText(const std::u16string& text, int32_t maxWidth, HWND window) {
  std::u16string out;
  try {
    const size_t none = std::u16string::npos;
    size_t lineStart = 0;
    size_t lastBlank = none;
    size_t i = 0;
    while (i < text.size()) {
      const char16_t c = text[i];
      if (c == u'\n') {
        out.append(text, lineStart, i - lineStart);
        out += u'\n';
        lineStart = i + 1;
        lastBlank = none;
        ++i;
        continue;
      }
      if (c == u' ') {
        lastBlank = i;
        ++i;
        continue;
      }
      // Measures from the line start up to and including this character. Blanks are skipped above,
      // so a blank alone does not cause a break.
      const TextExtent e = GetTextWidth(text.substr(lineStart, i - lineStart + 1), window, false);
      if (e.width <= maxWidth) {
        ++i;
        continue;
      }
      if (lastBlank != none) {
        out.append(text, lineStart, lastBlank - lineStart);
        lineStart = lastBlank + 1;
        // The character after the blank goes into the new line unexamined.
        i = lastBlank + 2;
      } else {
        // A word wider than the line is cut before this character, which opens the next line.
        // Moving on regardless keeps the loop advancing even when one character exceeds maxWidth.
        out.append(text, lineStart, i - lineStart);
        lineStart = i;
        ++i;
      }
      out += u'\n';
      lastBlank = none;
    }
    // With no text left over, one closing newline is dropped: "ab" followed by a newline comes
    // back as "ab".
    if (lineStart < text.size()) {
      out.append(text, lineStart, none);
    } else if (!out.empty() && out.back() == u'\n') {
      out.pop_back();
    }
  } catch (...) {
  }
  return out;
}
