// PNG snapshots of surfaces, DCs and bitmaps (libpng; no time chunk, so equal
// pictures give equal files).
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "GdiInternal.h"

namespace tesnav::gdi {
namespace {

// Makes each parent folder in turn: "out/a/x.png" creates "out" and then "out/a". Starting at 1
// skips a leading slash, and the file name has no slash after it, so it never becomes a folder.
// mkdir results are ignored because a folder may already exist; a real failure shows up when fopen
// fails.
void makeFolders(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

}  // namespace

bool savePng(const Surface& surface, const std::string& path, const RECT* part) {
  RECT r{0, 0, surface.width(), surface.height()};
  if (part) {
    r.left = std::max<LONG>(part->left, 0);
    r.top = std::max<LONG>(part->top, 0);
    r.right = std::min<LONG>(part->right, surface.width());
    r.bottom = std::min<LONG>(part->bottom, surface.height());
  }
  int w = r.right - r.left, h = r.bottom - r.top;
  // An area empty after clipping returns before a folder or file is created.
  if (w <= 0 || h <= 0) return false;
  makeFolders(path);
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so one branch cleans up after both a
  // failed setup and a failed write.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      COLORREF c = surface.pixel(x, y);
      size_t k = static_cast<size_t>(x - r.left) * 3;
      row[k] = GetRValue(c), row[k + 1] = GetGValue(c), row[k + 2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose writes out buffered data, so its failure also counts as a failed save.
  return fclose(file) == 0;
}

bool savePng(HDC handle, const std::string& path) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc || !dc->surface()) return false;
  if (dc->kind == DcObject::Window) {
    // A window DC: the part of the surface from the DC origin on.
    POINT o = dc->origin();
    RECT part{o.x, o.y, dc->surface()->width(), dc->surface()->height()};
    if (!dc->view.visible.empty()) {
      // Visible rectangles are relative to the DC origin: with origin (100, 50), bounds (0, 0, 40,
      // 20) become (100, 50, 140, 70) on the surface.
      RECT b = Rgn::rects(dc->view.visible).bounds();
      part = RECT{o.x + b.left, o.y + b.top, o.x + b.right, o.y + b.bottom};
    }
    return savePng(*dc->surface(), path, &part);
  }
  return savePng(*dc->surface(), path);
}

bool savePng(HBITMAP handle, const std::string& path) {
  GDI_LOCK;
  auto bitmap = find<BitmapObject>(handle, OBJ_BITMAP);
  if (!bitmap || !bitmap->pixels) return false;
  return savePng(*bitmap->pixels, path);
}

}  // namespace tesnav::gdi
