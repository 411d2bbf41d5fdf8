// The pictures shown beside list items (options of a combo box, entries of
// a list view): "gui/img/<prefix>_<name>[_disabled].bmp" of the storage,
// each loaded once into one image list; a missing "_disabled" picture falls
// back to the normal one.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "win/comctl.h"

class LocalStorage;

class IconImageList {
 public:
  IconImageList() = default;
  // Destroys the image list and releases the device context.
  virtual ~IconImageList();
  IconImageList(const IconImageList&) = delete;
  IconImageList& operator=(const IconImageList&) = delete;

  void setStorage(std::shared_ptr<LocalStorage> storage) { storage_ = std::move(storage); }
  // The window whose device context the pictures are made on (released at destruction).
  void setDeviceContext(HWND window, HDC dc);
  bool hasDeviceContext() const { return dc_ != nullptr; }
  // The picture's index; -1 when there is none (or its file is no picture).
  int32_t addImage(const std::u16string& prefix, const std::u16string& name, bool disabled);
  HIMAGELIST handle() const { return list_; }
  // Pictures of this size from now on: the list is made again on the next picture.
  void setImageSize(int32_t width, int32_t height);

 private:
  int32_t loadImage(const std::u16string& imageName);
  bool createList(const std::vector<BYTE>& bytes);

  HIMAGELIST list_ = nullptr;
  std::map<std::u16string, int32_t> indexes_;
  std::shared_ptr<LocalStorage> storage_;
  HDC dc_ = nullptr;
  HWND window_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
};
