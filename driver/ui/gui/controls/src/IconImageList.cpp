/*
 * Loads BMP pictures from storage into one Win32 image list and remembers the index of each by
 * name. The list is created when the first picture is loaded. The device context and any wanted
 * size should be set before that, since setImageSize() throws the list away and makes indexes
 * handed out earlier invalid.
 */
#include "IconImageList.h"

#include <cstdlib>
#include <vector>

#include "BmpImage.h"
#include "LocalStorage.h"

IconImageList::~IconImageList() {
  if (list_) ImageList_Destroy(list_);
  if (dc_) ReleaseDC(window_, dc_);
}

// Takes over the device context: it is released with its window on the next call or in the
// destructor.
void IconImageList::setDeviceContext(HWND window, HDC dc) {
  if (dc_) ReleaseDC(window_, dc_);
  window_ = window;
  dc_ = dc;
}

void IconImageList::setImageSize(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  indexes_.clear();
  if (list_) ImageList_Destroy(list_);
  list_ = nullptr;
}

int32_t IconImageList::addImage(const std::u16string& prefix, const std::u16string& name, bool disabled) {
  try {
    const std::u16string imageName = prefix + u"_" + name + (disabled ? u"_disabled" : u"");
    const auto known = indexes_.find(imageName);
    int32_t index = known != indexes_.end() ? known->second : loadImage(imageName);
    // A missing "a_b_disabled" falls back to the normal picture. The second call passes false, so
    // it cannot recurse further.
    if (index == -1 && disabled) index = addImage(prefix, name, false);
    return index;
  } catch (...) {
    return -1;
  }
}

int32_t IconImageList::loadImage(const std::u16string& imageName) {
  std::vector<BYTE> bytes;
  if (!storage_ || !storage_->readFile(bytes, u"gui/img", imageName + u".bmp") || bytes.empty()) return -1;
  if (!list_ && !createList(bytes)) return -1;
  HBITMAP bitmap = createBitmapFromBmpData(bytes, dc_, width_, height_);
  if (!bitmap) return -1;
  HDC probe = CreateCompatibleDC(dc_);
  HGDIOBJ previous = SelectObject(probe, bitmap);
  // The top left pixel gives the colour that becomes transparent.
  const COLORREF mask = GetPixel(probe, 0, 0);
  // The bitmap has to leave the probe context before the image list can use it. The list makes its
  // own copy, so the bitmap is deleted afterwards.
  SelectObject(probe, previous);
  DeleteDC(probe);
  const int32_t index = ImageList_AddMasked(list_, bitmap, mask);
  DeleteObject(bitmap);
  if (index >= 0) indexes_[imageName] = index;
  return index < 0 ? -1 : index;
}

// The list takes its picture size from the first picture unless one was set;
// a top-down picture counts by its height's size.
bool IconImageList::createList(const std::vector<BYTE>& bytes) {
  BITMAPINFOHEADER header{};
  if (!readBmpInfoHeader(bytes, header)) return false;
  if (width_ <= 0) width_ = header.biWidth;
  if (height_ <= 0) height_ = std::abs(header.biHeight);
  // The bit count doubles as the colour flag: 24 equals ILC_COLOR24.
  list_ = ImageList_Create(width_, height_, header.biBitCount | ILC_MASK, 2, 2);
  return list_ != nullptr;
}
