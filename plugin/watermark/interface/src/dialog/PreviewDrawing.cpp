/*
 * GDI helpers that draw a bordered rectangle and draw or measure text by glyph index. Both text
 * functions turn the string into indices for the font selected in the DC, so a measured extent
 * fits the drawn text only while that font stays selected.
 */
#include "PreviewDrawing.h"

#include <vector>

namespace {

std::vector<WORD> glyphIndices(HDC dc, const std::u16string& text) {
  std::vector<WORD> glyphs(text.size());
  const DWORD count = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), 0);
  // A failed lookup gives an empty vector, which both callers take as nothing to draw or measure.
  if (count == GDI_ERROR) return {};
  glyphs.resize(count);
  return glyphs;
}

}  // namespace

void drawFramedRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF frame) {
  HPEN pen = CreatePen(PS_SOLID, 1, frame);
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  // The old objects go back first, since a pen or brush must not be deleted while a DC has it
  // selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

bool drawGlyphText(HDC dc, int x, int y, const std::u16string& text) {
  if (text.empty()) return false;
  const std::vector<WORD> glyphs = glyphIndices(dc, text);
  if (glyphs.empty()) return false;
  return ExtTextOutW(dc, x, y, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs.data()),
                     static_cast<UINT>(glyphs.size()), nullptr) != FALSE;
}

SIZE glyphTextExtent(HDC dc, const std::u16string& text) {
  SIZE extent{0, 0};
  if (!dc || text.empty()) return extent;
  const std::vector<WORD> glyphs = glyphIndices(dc, text);
  if (glyphs.empty() || !GetTextExtentPointI(dc, glyphs.data(), static_cast<int>(glyphs.size()), &extent))
    return SIZE{0, 0};
  return extent;
}
