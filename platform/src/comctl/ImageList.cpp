// Image lists: images of one size kept as pixels, with a mask colour each.
#include <memory>
#include <set>
#include <vector>

#include "tesnav/Gdi.h"
#include "windows.h"
#include "commctrl.h"

// Keeps fixed-size pictures as plain pixel arrays, each pixel with a flag telling whether drawing
// skips it. Handles are raw pointers held in a registry from creation to destruction, and every
// call taking a handle looks it up there before touching it. Transparency is decided once, when a
// bitmap is cut into images, so drawing only reads the stored flags.
struct _IMAGELIST {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  struct Image {
    std::vector<COLORREF> pixels;
    std::vector<bool> transparent;
  };
  std::vector<Image> images;
};

namespace {

std::set<HIMAGELIST>& lists() {
  static std::set<HIMAGELIST> s;
  return s;
}

// Compares the pointer without dereferencing it, so a null or already destroyed handle is turned
// away.
bool valid(HIMAGELIST list) { return list && lists().count(list); }

int addImages(HIMAGELIST list, HBITMAP bitmap, bool masked, COLORREF mask, HBITMAP maskBitmap) {
  if (!valid(list)) return -1;
  auto surface = tesnav::gdi::surfaceOf(bitmap);
  if (!surface) return -1;
  auto maskSurface = maskBitmap ? tesnav::gdi::surfaceOf(maskBitmap) : nullptr;
  // CLR_DEFAULT makes the bitmap's top left pixel the mask colour for the whole strip.
  if (masked && mask == CLR_DEFAULT) mask = surface->pixel(0, 0);
  // The bitmap is a strip of images side by side: 70 pixels at a width of 32 give two images, and
  // the last 6 pixels are dropped.
  const int count = surface->width() / list->cx;
  if (count <= 0 || surface->height() < list->cy) return -1;
  const int first = static_cast<int>(list->images.size());
  for (int n = 0; n < count; ++n) {
    _IMAGELIST::Image image;
    for (int y = 0; y < list->cy; ++y)
      for (int x = 0; x < list->cx; ++x) {
        const COLORREF c = surface->pixel(n * list->cx + x, y) & 0x00FFFFFF;
        bool clear = false;
        if (list->flags & ILC_MASK) {
          if (masked && mask != CLR_NONE) clear = c == (mask & 0x00FFFFFF);
          // A mask bitmap has the last word: any pixel that isn't black there is transparent.
          // Lists created without ILC_MASK stay fully opaque.
          if (maskSurface) clear = (maskSurface->pixel(n * list->cx + x, y) & 0x00FFFFFF) != 0;
        }
        image.pixels.push_back(c);
        image.transparent.push_back(clear);
      }
    list->images.push_back(std::move(image));
  }
  return first;
}

}  // namespace

extern "C" {

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* list = new _IMAGELIST;
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  lists().insert(list);
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  if (!valid(list)) return FALSE;
  lists().erase(list);
  delete list;
  return TRUE;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
  return addImages(list, bitmap, true, mask, nullptr);
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) { return addImages(list, image, false, 0, mask); }

int ImageList_GetImageCount(HIMAGELIST list) { return valid(list) ? static_cast<int>(list->images.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!valid(list) || !cx || !cy) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

// Index -1 empties the list; removing a single image moves every later index down by one.
BOOL ImageList_Remove(HIMAGELIST list, int index) {
  if (!valid(list)) return FALSE;
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
  if (!valid(list) || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  const auto& image = list->images[static_cast<size_t>(index)];
  for (int py = 0; py < list->cy; ++py)
    for (int px = 0; px < list->cx; ++px) {
      const size_t i = static_cast<size_t>(py * list->cx + px);
      if (!image.transparent[i]) SetPixel(dc, x + px, y + py, image.pixels[i]);
    }
  return TRUE;
}

}  // extern "C"
