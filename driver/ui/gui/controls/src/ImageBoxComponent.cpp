/*
 * Shows a bitmap in a static control that the program paints itself. WM_DRAWITEM comes in through
 * onCommand(), and paintItem() keeps its device context in paintDC_. A box with a picture name of
 * its own then draws that picture; otherwise the owner is notified and is expected to call back
 * into drawPicture() or drawBitmap() during the same message. Loaded bitmaps stay in a cache that
 * belongs to the box until it is destroyed.
 */
#include "ImageBoxComponent.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "BmpImage.h"
#include "ControlIdPool.h"
#include "Coordinator.h"
#include "LocalStorage.h"
#include "MakeShared.h"

namespace {

const char16_t* const kPictureSection = u"gui/img";

// Picture names come from layouts and from feature values: only plain names
// of letters, digits, "_", "-" and "." (never "..") are looked up.
bool isPlainPictureName(const std::u16string& name) {
  // "icon.v2" passes, while "a..b", "a/b", an empty name and names with accented letters fail.
  // Path separators are not among the accepted characters, so a name cannot point to another
  // folder.
  if (name.empty() || name.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : name) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                       c == u'-' || c == u'.';
    if (!plain) return false;
  }
  return true;
}

// Shared by both factories: make receives the control id and returns the new box. The text source
// is checked before an id is taken. Failures give null, except running out of memory, which is
// passed on.
template <class Make>
std::shared_ptr<ImageBoxComponent> createBox(MetaDataIF* textSource, const std::shared_ptr<ControlIdPool>& pool,
                                             Make make) {
  try {
    if (!textSource) throw std::invalid_argument("metadata is NULL.");
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : GuiComponent::kNoControlId;
    return makeShared(make(id));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

ImageBoxComponent::ImageBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                     std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                     MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                                     std::u16string pictureName, bool transparent)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource),
      selfDrawn_(!pictureName.empty()),
      pictureName_(std::move(pictureName)),
      transparent_(transparent),
      storage_(std::move(storage)) {}

std::shared_ptr<ImageBoxComponent> ImageBoxComponent::create(const std::u16string& name, const ItemRect& rect,
                                                             HWND parent, std::weak_ptr<Coordinator> owner,
                                                             const std::shared_ptr<ControlIdPool>& pool,
                                                             MetaDataIF* textSource,
                                                             std::shared_ptr<LocalStorage> storage, bool transparent) {
  return createBox(textSource, pool, [&](uint16_t id) {
    return new ImageBoxComponent(name, rect, id, parent, owner, pool, textSource, storage, u"", transparent);
  });
}

// Such a box has no owner, so with an empty picture name there would be nobody to ask and nothing
// would be drawn.
std::shared_ptr<ImageBoxComponent> ImageBoxComponent::createFixed(const std::u16string& name, const ItemRect& rect,
                                                                  HWND parent,
                                                                  const std::shared_ptr<ControlIdPool>& pool,
                                                                  MetaDataIF* textSource,
                                                                  std::shared_ptr<LocalStorage> storage,
                                                                  const std::u16string& pictureName, bool transparent) {
  return createBox(textSource, pool, [&](uint16_t id) {
    return new ImageBoxComponent(name, rect, id, parent, {}, pool, textSource, storage, pictureName, transparent);
  });
}

// The cache also holds null entries for pictures that could not be loaded, and these are skipped.
ImageBoxComponent::~ImageBoxComponent() {
  for (const auto& entry : bitmaps_)
    if (entry.second) DeleteObject(entry.second);
}

HWND ImageBoxComponent::createWindow() {
  return makeWindow(WS_EX_NOPARENTNOTIFY, u"Static", u"", style() | 0x5002020D);
}

bool ImageBoxComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (GuiComponent::onCommand(window, message, wParam, lParam, result)) return true;
  try {
    // For WM_DRAWITEM lParam points to the drawing details, which are valid only while the message
    // is handled. The parent receives this message for all its owner-drawn controls, hence the id
    // check.
    if (message != WM_DRAWITEM || !lParam) return false;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item->CtlID != getControlId()) return false;
    paintItem(item->hDC);
    // TRUE tells Windows that the message was processed.
    result = TRUE;
    return true;
  } catch (...) {
    return false;
  }
}

void ImageBoxComponent::paintItem(HDC dc) {
  // Must be set before either branch, because drawPicture() refuses to work without a device
  // context.
  paintDC_ = dc;
  if (selfDrawn_) {
    drawPicture(pictureName_, u"");
  } else if (auto owner = ownerCoordinator()) {
    owner->onNotify(0, this);
  }
}

// Name "a" with suffix "b" looks for "a_b". False means nothing was drawn, which lets the caller
// try another name, as ImageCoordinator does with its list of candidates.
bool ImageBoxComponent::drawPicture(const std::u16string& name, const std::u16string& suffix) {
  if (!paintDC_ || isHidden() || !getHwnd()) return false;
  HBITMAP bitmap = loadBitmap(suffix.empty() ? name : name + u"_" + suffix);
  if (!bitmap) return false;
  BITMAP info{};
  // The picture is drawn at its own size, so that size is read from the bitmap.
  GetObjectW(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(paintDC_);
  HGDIOBJ old = SelectObject(memory, bitmap);
  blit(memory, info.bmWidth, info.bmHeight);
  // A bitmap can be selected into only one device context at a time, so the cached one is freed
  // here for the next paint.
  SelectObject(memory, old);
  DeleteDC(memory);
  return true;
}

void ImageBoxComponent::drawBitmap(HDC source, int width, int height, bool transparent) {
  // The flag is kept, so it also applies to pictures drawn later.
  transparent_ = transparent;
  if (!isHidden()) blit(source, width, height);
}

// Source and target sizes are equal, so neither call scales; margin_ only shifts the picture right
// and down. In transparent mode every pixel with the colour of the top left one is left out.
void ImageBoxComponent::blit(HDC source, int width, int height) {
  if (!getHwnd() || !paintDC_ || !source) return;
  if (transparent_)
    TransparentBlt(paintDC_, margin_, margin_, width, height, source, 0, 0, width, height, GetPixel(source, 0, 0));
  else
    StretchBlt(paintDC_, margin_, margin_, width, height, source, 0, 0, width, height, SRCCOPY);
}

HBITMAP ImageBoxComponent::loadBitmap(const std::u16string& pictureName) {
  const auto cached = bitmaps_.find(pictureName);
  if (cached != bitmaps_.end()) return cached->second;
  HBITMAP bitmap = nullptr;
  std::vector<uint8_t> bytes;
  // The exact name is tried first and then with ".bmp" added, so layouts may give either form.
  if (storage_ && isPlainPictureName(pictureName) &&
      (storage_->readFile(bytes, kPictureSection, pictureName) ||
       storage_->readFile(bytes, kPictureSection, pictureName + u".bmp")))
    bitmap = createBitmapFromBmpData(bytes, paintDC_, 0, 0);
  // Failures are stored as null too, so a missing picture is looked up in storage once and not at
  // every paint. The cache keeps ownership, and callers must not delete the handle.
  bitmaps_[pictureName] = bitmap;
  return bitmap;
}
