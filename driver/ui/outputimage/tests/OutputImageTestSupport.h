// Helpers of the output-image tests: settings maps and lists, and a target
// bitmap as the GUI hands it over (pre-filled with RGB(254, 254, 254)).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "OutputImageApi.h"
#include "SettingVocabulary.h"
#include "tesnav/Gdi.h"
#include "windows.h"

namespace outputimage::testing {

typedef std::vector<std::pair<std::u16string, std::u16string>> Settings;

inline SettingMap mapOf(const Settings& settings) {
  SettingMap map;
  for (auto& [k, v] : settings) map.emplace(pool(k), pool(v));
  return map;
}

// The list TOI_PaintOutputImage takes, kept alive with its texts.
class SettingList {
 public:
  explicit SettingList(const Settings& settings) : texts_(settings) {
    nodes_.resize(texts_.size());
    for (size_t i = 0; i < texts_.size(); ++i)
      nodes_[i] = OutputImageSetting{texts_[i].first.c_str(), texts_[i].second.c_str(),
                                     i + 1 < texts_.size() ? &nodes_[i + 1] : nullptr};
  }
  const OutputImageSetting* head() const { return nodes_.empty() ? nullptr : &nodes_[0]; }
  OutputImageSetting* node(size_t i) { return &nodes_[i]; }

 private:
  Settings texts_;
  std::vector<OutputImageSetting> nodes_;
};

const COLORREF kBackground = RGB(254, 254, 254);

// A memory DC with a 32-bit bitmap selected, filled with the GUI's background.
class Target {
 public:
  Target(int width, int height) : width_(width), height_(height) {
    HDC screen = tesnav::gdi::createScreenDC();
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    tesnav::gdi::releaseSurfaceDC(screen);
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH brush = CreateSolidBrush(kBackground);
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  ~Target() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }
  // Pixels of one colour inside a rectangle.
  int count(COLORREF color, RECT r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += at(x, y) == color;
    return n;
  }
  int count(COLORREF color) const { return count(color, RECT{0, 0, width_, height_}); }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

}  // namespace outputimage::testing
