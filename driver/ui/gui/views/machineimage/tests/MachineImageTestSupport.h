// Test helpers of the machine picture: small BMP files, ZIP archives written
// from a list of entries, and the GDI call log with object numbers blanked.
#pragma once
#include <zip.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MachineImageTypes.h"
#include "tesnav/Gdi.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace machineimage_test {

inline void putLe(PictureBytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 24-bit BMP, bottom-up (or top-down when `topDown`), colours by pixel.
inline PictureBytes makeBmp(int width, int height, const std::function<COLORREF(int, int)>& colour,
                            bool topDown = false) {
  const uint32_t stride = ((width * 24 + 31) / 32) * 4;
  PictureBytes out{'B', 'M'};
  putLe(out, 54 + stride * height, 4);
  putLe(out, 0, 4);
  putLe(out, 54, 4);
  putLe(out, 40, 4);
  putLe(out, static_cast<uint32_t>(width), 4);
  putLe(out, static_cast<uint32_t>(topDown ? -height : height), 4);
  putLe(out, 1, 2);
  putLe(out, 24, 2);
  for (int i = 0; i < 6; ++i) putLe(out, 0, 4);
  for (int row = 0; row < height; ++row) {
    int y = topDown ? row : height - 1 - row;
    for (int x = 0; x < width; ++x) {
      COLORREF c = colour(x, y);
      out.push_back(GetBValue(c));
      out.push_back(GetGValue(c));
      out.push_back(GetRValue(c));
    }
    for (uint32_t pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

inline PictureBytes solidBmp(int width, int height, COLORREF colour) {
  return makeBmp(width, height, [colour](int, int) { return colour; });
}

// Key colour in the top-left pixel, the body colour everywhere else.
inline PictureBytes keyedBmp(int width, int height, COLORREF key, COLORREF body) {
  return makeBmp(width, height, [=](int x, int y) { return x == 0 && y == 0 ? key : body; });
}

inline std::string text(const PictureBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Writes the entries as a ZIP archive; answers its Windows-form path.
inline std::u16string writeZip(const std::string& folder, const std::string& name, const ZipEntries& entries) {
  const std::string path = folder + "/" + name;
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("zipOpen failed");
  for (const auto& entry : entries) {
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
    zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  return tesnav::windowsPath(path);
}

inline std::string tempFolder() { return tesnav::testing::tempFolder("machineimage"); }

// The logged calls of one kind, object names ("dc#12") written as "*".
inline std::vector<std::string> calls(const std::string& name) {
  static const std::regex handle("[a-z]+#[0-9]+");
  std::vector<std::string> out;
  for (const auto& record : tesnav::gdi::callLog())
    if (record.name == name) out.push_back(std::regex_replace(record.text, handle, "*"));
  return out;
}

// A memory DC with a 32-bit bitmap selected, filled white; released at the end of the scope.
class Canvas {
 public:
  Canvas(int width, int height) {
    HDC screen = tesnav::gdi::createScreenDC();
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    tesnav::gdi::releaseSurfaceDC(screen);
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, width, height};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }
  COLORREF pixel(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// Turns the call log on for one test and off again.
struct CallLogScope {
  CallLogScope() {
    tesnav::gdi::clearCallLog();
    tesnav::gdi::setCallLog(true);
  }
  ~CallLogScope() {
    tesnav::gdi::setCallLog(false);
    tesnav::gdi::clearCallLog();
  }
};

}  // namespace machineimage_test
