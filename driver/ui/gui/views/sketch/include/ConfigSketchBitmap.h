// The sketch picture of a shortcut: its stored settings drawn by the
// output-image library at twice the picture size on an off-screen canvas,
// halved by the image-primitives resize and answered as 24-bit .bmp bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IppImageResizer.h"
#include "OutputImageBinding.h"

class CriticalSection;
class DataModel;
class LocalStorage;

class ConfigSketchBitmap {
 public:
  using Settings = OutputImageBinding::Settings;

  // Empty when the binding cannot be made; running out of memory is thrown
  // on. module names the folder and ini of the two libraries.
  static std::shared_ptr<ConfigSketchBitmap> create(std::shared_ptr<DataModel> dataModel, HWND window,
                                                    std::shared_ptr<LocalStorage> storage, SIZE pictureSize,
                                                    CriticalSection* lock, HMODULE module = GetThisModuleHandle());
  virtual ~ConfigSketchBitmap();

  // Writes the .bmp file of the settings' picture into bytes; false (bytes
  // untouched) when no picture was made.
  virtual bool render(const Settings& settings, std::vector<BYTE>& bytes);
  // Makes the binding; true when there is one.
  virtual bool initialize();
  // The value of name in settings, or "".
  virtual std::u16string getSetting(const std::u16string& name, const Settings& settings) const;

  // The storage the caller handed in, kept for the object's lifetime.
  const std::shared_ptr<LocalStorage>& storage() const { return storage_; }

 protected:
  ConfigSketchBitmap(std::shared_ptr<DataModel> dataModel, HWND window, std::shared_ptr<LocalStorage> storage,
                     SIZE pictureSize, CriticalSection* lock, HMODULE module);

 private:
  std::pair<int32_t, int32_t> paperSize(const std::u16string& name, const Settings& settings) const;

  std::shared_ptr<DataModel> dataModel_;
  std::shared_ptr<LocalStorage> storage_;
  HWND window_;
  int pictureWidth_;
  int pictureHeight_;
  HMODULE module_;
  IppImageResizer resizer_;
  std::shared_ptr<OutputImageBinding> binding_;
  CriticalSection* lock_;
};
