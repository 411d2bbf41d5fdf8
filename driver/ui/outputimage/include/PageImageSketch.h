// What is printed on the sheet: one page (with zoom and the half turn), the
// grid of a pages-per-sheet layout, or the two pages of a booklet sheet.
#pragma once
#include <vector>

#include "SketchObject.h"

namespace outputimage {

// The two colours of the text lines (first pass, second pass one pixel lower).
COLORREF textLineColor(bool colorMode, int pass);

class PageImageSketch : public SketchObject {
 public:
  PageImageSketch(std::shared_ptr<SettingVocabulary> vocabulary, std::weak_ptr<OutputImagePainter> painter,
                  std::shared_ptr<SketchObject> next);
  bool draw(HDC dc) override;
  bool readSettings(const SettingMap& settings) override;
  int32_t zoom() const { return zoom_; }
  // The zoom a `zoomvalue` text stands for: its leading integer, 100 when negative, at most 1000.
  static int32_t parseZoom(const std::u16string& text);
  // The colours of the one-pixel strips of a page's colour bar, as many as fit into its width.
  static std::vector<COLORREF> colorBarColors(int w, bool colorMode);

 private:
  bool drawPage(HDC dc, const RECT& r, int w, int h);
  void drawTextLines(HDC dc, COLORREF color, const RECT& r, int w, int offset);
  void drawColorBar(HDC dc, const RECT& r, int w);
  bool drawRotatedPage(HDC dc, const RECT& d, int w, int h);
  void drawLayoutGrid(HDC dc, const RECT& d, int w, int h);
  void drawBookletPages(HDC dc, const RECT& d, int w, int h);
  bool colorMode() const { return colorbw_ == words().color; }

  Word colorbw_, rotated_, layout_, drawframeborder_, orientation_;
  int32_t zoom_ = 100;
};

}  // namespace outputimage
