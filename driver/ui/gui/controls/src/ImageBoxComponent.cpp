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

constexpr const char16_t* kPictureFolder = u"gui/img";

template <class Make>
std::shared_ptr<ImageBoxComponent> makeBox(MetaDataIF* textSource, const std::shared_ptr<ControlIdPool>& pool,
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

bool isPictureName(const std::u16string& name) {
  if (name.empty() || name.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : name)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
          c == u'-' || c == u'.'))
      return false;
  return true;
}

ImageBoxComponent::ImageBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                     std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                     MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                                     std::u16string pictureName, bool transparent)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource),
      selfDrawn_(!pictureName.empty()),
      pictureName_(std::move(pictureName)),
      transparent_(transparent),
      storage_(std::move(storage)) {}

ImageBoxComponent::~ImageBoxComponent() {
  for (auto& entry : bitmaps_)
    if (entry.second) DeleteObject(entry.second);
}

std::shared_ptr<ImageBoxComponent> ImageBoxComponent::create(const std::u16string& name, const ItemRect& rect,
                                                             HWND parent, std::weak_ptr<Coordinator> owner,
                                                             const std::shared_ptr<ControlIdPool>& pool,
                                                             MetaDataIF* textSource,
                                                             std::shared_ptr<LocalStorage> storage, bool transparent) {
  return makeBox(textSource, pool, [&](uint16_t id) {
    return new ImageBoxComponent(name, rect, id, parent, std::move(owner), pool, textSource, std::move(storage), u"",
                                 transparent);
  });
}

std::shared_ptr<ImageBoxComponent> ImageBoxComponent::createFixed(const std::u16string& name, const ItemRect& rect,
                                                                  HWND parent,
                                                                  const std::shared_ptr<ControlIdPool>& pool,
                                                                  MetaDataIF* textSource,
                                                                  std::shared_ptr<LocalStorage> storage,
                                                                  const std::u16string& pictureName, bool transparent) {
  return makeBox(textSource, pool, [&](uint16_t id) {
    return new ImageBoxComponent(name, rect, id, parent, {}, pool, textSource, std::move(storage), pictureName,
                                 transparent);
  });
}

HWND ImageBoxComponent::createWindow() {
  return makeWindow(WS_EX_NOPARENTNOTIFY, u"Static", u"", style() | 0x5002020D);
}

bool ImageBoxComponent::isOwnDrawItem(UINT message, LPARAM lParam) const {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  return message == WM_DRAWITEM && item && item->CtlID == getControlId();
}

bool ImageBoxComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (GuiComponent::onCommand(window, message, wParam, lParam, result)) return true;
  try {
    if (!isOwnDrawItem(message, lParam)) return false;
    paintItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hDC);
    result = TRUE;
    return true;
  } catch (...) {
    return false;
  }
}

void ImageBoxComponent::paintItem(HDC dc) {
  try {
    paintDc_ = dc;
    if (selfDrawn_) {
      drawPicture(pictureName_, u"");
    } else if (auto owner = ownerCoordinator()) {
      owner->onNotify(0, nullptr);
    }
  } catch (...) {
  }
}

bool ImageBoxComponent::drawPicture(const std::u16string& name, const std::u16string& suffix) {
  try {
    if (!paintDc_ || isHidden() || !getHwnd()) return false;
    HBITMAP bitmap = loadBitmap(suffix.empty() ? name : name + u"_" + suffix);
    if (!bitmap) return false;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    HDC memory = CreateCompatibleDC(paintDc_);
    if (!memory) return false;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    blit(memory, info.bmWidth, info.bmHeight);
    SelectObject(memory, previous);
    DeleteDC(memory);
    return true;
  } catch (...) {
    return false;
  }
}

void ImageBoxComponent::drawBitmap(HDC source, int32_t width, int32_t height, bool transparent) {
  transparent_ = transparent;
  if (!isHidden()) blit(source, width, height);
}

void ImageBoxComponent::blit(HDC source, int32_t width, int32_t height) {
  if (!getHwnd() || !paintDc_) return;
  if (transparent_)
    TransparentBlt(paintDc_, margin_, margin_, width, height, source, 0, 0, width, height, GetPixel(source, 0, 0));
  else
    StretchBlt(paintDc_, margin_, margin_, width, height, source, 0, 0, width, height, SRCCOPY);
}

// Pictures come from the storage only, named without separators, colons or
// "..": names are made of layout keys and of feature values a user or a
// devmode brings, so they never reach a path of their own.
HBITMAP ImageBoxComponent::loadBitmap(const std::u16string& pictureName) {
  auto cached = bitmaps_.find(pictureName);
  if (cached != bitmaps_.end()) return cached->second;
  HBITMAP bitmap = nullptr;
  if (storage_ && isPictureName(pictureName)) {
    std::vector<uint8_t> bytes;
    if (!storage_->readFile(bytes, kPictureFolder, pictureName) || bytes.empty())
      storage_->readFile(bytes, kPictureFolder, pictureName + u".bmp");
    if (!bytes.empty()) bitmap = createBitmapFromBmpData(bytes, paintDc_, 0, 0);
  }
  bitmaps_[pictureName] = bitmap;
  return bitmap;
}
