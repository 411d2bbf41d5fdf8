/*
 * Draws a shortcut's settings into a small picture and answers it as .bmp bytes. The create method
 * hands out an object only once initialize has made the library binding. Each render then looks up
 * the paper sizes, paints on a canvas of its own, shrinks the pixels and encodes them. The
 * caller's bytes are written in the last step, so every earlier failure leaves them as they were.
 */
#include "ConfigSketchBitmap.h"

#include <stdexcept>

#include "BmpImage.h"
#include "DataModel.h"
#include "SketchCanvas.h"

namespace {

// The DC of a window, released at the end of the scope.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace

std::shared_ptr<ConfigSketchBitmap> ConfigSketchBitmap::create(std::shared_ptr<DataModel> dataModel, HWND window,
                                                               std::shared_ptr<LocalStorage> storage, SIZE pictureSize,
                                                               CriticalSection* lock, HMODULE module) {
  // Uses new because the constructor is protected and out of reach for make_shared.
  std::shared_ptr<ConfigSketchBitmap> sketch(
      new ConfigSketchBitmap(std::move(dataModel), window, std::move(storage), pictureSize, lock, module));
  try {
    // A failed initialize is turned into an exception, so that it ends in the same null answer as
    // other errors.
    if (!sketch->initialize()) throw std::runtime_error("Initialize faled : ConfigSketchBitmap");
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return nullptr;
  }
  return sketch;
}

ConfigSketchBitmap::ConfigSketchBitmap(std::shared_ptr<DataModel> dataModel, HWND window,
                                       std::shared_ptr<LocalStorage> storage, SIZE pictureSize, CriticalSection* lock,
                                       HMODULE module)
    : dataModel_(std::move(dataModel)),
      storage_(std::move(storage)),
      window_(window),
      pictureWidth_(pictureSize.cx),
      pictureHeight_(pictureSize.cy),
      module_(module),
      resizer_(module),
      lock_(lock) {}

ConfigSketchBitmap::~ConfigSketchBitmap() = default;

bool ConfigSketchBitmap::initialize() {
  binding_ = makeOutputImageBinding(lock_, module_);
  return binding_ != nullptr;
}

std::u16string ConfigSketchBitmap::getSetting(const std::u16string& name, const Settings& settings) const {
  auto found = settings.find(name);
  return found == settings.end() ? std::u16string() : found->second;
}

std::pair<int32_t, int32_t> ConfigSketchBitmap::paperSize(const std::u16string& name, const Settings& settings) const {
  // Without a data model both paper sizes are 0 by 0.
  if (!dataModel_) return {0, 0};
  return dataModel_->getPaperSize(getSetting(name, settings), 0);
}

bool ConfigSketchBitmap::render(const Settings& settings, std::vector<BYTE>& bytes) {
  if (!binding_) return false;
  const Settings copy = settings;
  const auto document = paperSize(u"documentsize", copy);
  const auto print = paperSize(u"printsize", copy);
  const int32_t documentSize[2] = {document.first, document.second};
  const int32_t printSize[2] = {print.first, print.second};

  // Twice the size each way, so a 100 x 80 picture is painted at 200 x 160 and four pixels are
  // there for each one kept.
  SketchCanvas canvas(2 * pictureWidth_, 2 * pictureHeight_, 24);
  WindowDc windowDc(window_);
  if (!windowDc.get() || !canvas.create(windowDc.get())) return false;
  // Has to come before painting, because the library expects this ground beneath its picture.
  canvas.clear();
  if (!binding_->paint(copy, documentSize, printSize, canvas.dc())) return false;
  std::vector<BYTE> resized;
  resizer_.resize(canvas.readPixels(), canvas.width(), canvas.height(), pictureWidth_, pictureHeight_, 24, resized);
  // An empty result is the only sign of a failed resize or of pixels that could not be read.
  if (resized.empty()) return false;
  encodeBmpImage(resized, pictureWidth_, pictureHeight_, 24, bytes);
  return true;
}
