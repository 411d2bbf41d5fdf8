// The preview of the watermark dialog: a sheet of the selected paper in its
// orientation with the watermark text on it in the chosen face, style, size,
// colour, density, angle and position. It paints into a memory bitmap of the
// layout item's size and hands that to its picture box, and repaints only
// when one of the watched values changed.
//
// Where the printed page takes the render font, the preview shows wmk_font
// and wmk_fontstyle; it always draws over a transparent background.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Coordinator.h"
#include "WatermarkSettings.h"

class WatermarkPreviewBox;

// The text of one preview paint, as read from the data model.
struct WatermarkPreviewText {
  std::u16string text;
  std::u16string face;
  std::u16string style;
  int32_t fontSize = 0;
  std::u16string colour;
  POINT position{0, 0};  // hundredths of an inch from the paper's centre
  int32_t angle = 0;     // degrees, counter-clockwise
  int32_t density = 0;   // percent
};

class WatermarkPreviewCoordinator : public Coordinator {
 public:
  static constexpr COLORREF kBackground = RGB(254, 254, 254);
  static constexpr COLORREF kShadow = RGB(127, 127, 127);
  static constexpr COLORREF kPaper = RGB(250, 250, 250);
  static constexpr COLORREF kPaperFrame = RGB(1, 1, 1);

  static std::shared_ptr<WatermarkPreviewCoordinator> create(const std::u16string& name,
                                                             std::shared_ptr<DataModel> model, HWND window,
                                                             int32_t width, int32_t height);
  WatermarkPreviewCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND window, int32_t width,
                              int32_t height)
      : Coordinator(std::move(name), std::move(model), window), width_(width), height_(height) {}
  ~WatermarkPreviewCoordinator() override;

  void update() override { initialize(); }
  // The picture box asks its owner to paint.
  void onNotify(int32_t, void*) override { paint(); }
  void onValueChanged() override { onValuesChanged(); }
  std::u16string getClassName() override { return u"WatermarkPreviewCoordinator"; }

  // Fills the watched names and the colour table once.
  virtual void initialize();
  // The box's paint: the preview into the memory bitmap, then to the box.
  virtual void paint();
  // Repaints the box when a watched value differs from the last check.
  virtual void onValuesChanged();
  // The first non-empty box is kept.
  virtual void setComponent(std::shared_ptr<WatermarkPreviewBox> box);

  virtual WatermarkSettings readValues(const WatermarkNameList& names);
  virtual std::u16string readValue(const std::u16string& name);
  // True for an empty old map, or when a name of the new map is missing
  // there or has another value.
  virtual bool valuesDiffer(const WatermarkSettings& values, const WatermarkSettings& old);

  virtual void draw(HDC dc);
  virtual void drawText(HDC dc, const RECT& paper, SIZE paperSize, const WatermarkPreviewText& text);
  // Of the bitmap selected into the DC; 0 x 0 when it cannot be read.
  virtual SIZE bitmapSize(HDC dc);
  // documentsize in hundredths of an inch, swapped for a landscape
  // orientation; 0 x 0 without a paper.
  virtual SIZE paperSize();
  virtual LOGFONTW makeFont(HDC dc, const RECT& paper, SIZE paperSize, const WatermarkPreviewText& text);
  // The top-left corner of the text cell that, turned by the angle about its
  // centre, is centred on the paper's middle moved by the position.
  virtual POINT textOrigin(HDC dc, const RECT& paper, SIZE paperSize, const WatermarkPreviewText& text);
  virtual COLORREF textColor(const std::u16string& colour, int32_t density);

  // The paper's rectangle in a bitmap: its aspect kept, 10 pixels before and
  // 20 after along the limiting axis, centred across the other; all 0 when a
  // size is 0.
  static RECT fitPaper(SIZE bitmap, SIZE paper);
  // Preview pixels of one device pixel at the DC's LOGPIXELSY: the paper
  // rectangle's height over the paper's whole inches of height (exact inches
  // for a paper under one inch; 0 without a height).
  static double scale(const RECT& paper, SIZE paperSize, int32_t logPixelsY);

  const WatermarkNameList& watchedFeatures() const { return watched_; }
  const std::shared_ptr<WatermarkPreviewBox>& box() const { return box_; }

 private:
  HDC memoryDc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  std::shared_ptr<WatermarkPreviewBox> box_;
  WatermarkNameList watched_;
  WatermarkSettings cached_;
  std::map<std::u16string, COLORREF> colours_;  // RGB in bits 16-23, 8-15, 0-7
  int32_t width_;
  int32_t height_;
};
