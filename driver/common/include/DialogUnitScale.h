// Text measuring, wrapping and dialog-unit scaling for the GUI's layouts.
//
// The GUI is laid out in dialog units of a design whose base units are 6 x 13
// pixels. The base units of the running system are measured once per module
// (the first time the property-sheet owner hook attaches to a sheet); until
// then lengths scale 1:1.
#pragma once
#include <cstdint>
#include <string>

#include "windows.h"

struct DialogUnitScale {
  int32_t designX = 6;
  int32_t designY = 13;
  int32_t measuredX = 6;
  int32_t measuredY = 13;
  bool measured = false;
};

// The module's scale record.
DialogUnitScale& ModuleDialogUnitScale();

// Maps (0, 0, 100, 100) with MapDialogRect on the window, once per module; a
// null window or a failed mapping keeps the design values.
void MeasureDialogUnits(HWND window);
int32_t ScaleDialogX(int32_t length);
int32_t ScaleDialogY(int32_t length);

struct TextExtent {
  int32_t width = 0;
  int32_t height = 0;
};

// The extent of the text in the window's font (WM_GETFONT); with multiLine the
// text is split at line feeds: the widest line and the sum of the heights.
TextExtent GetTextWidth(const std::u16string& text, HWND window, bool multiLine);
// The text with line feeds inserted so that no line is wider than maxWidth
// pixels: breaks at the last blank of the line (the blank is dropped), or
// between characters for a word wider than the line.
std::u16string WrapText(const std::u16string& text, int32_t maxWidth, HWND window);
