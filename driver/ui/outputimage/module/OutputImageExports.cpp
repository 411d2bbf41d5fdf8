// The exports of tesnavuo: catch everything at the boundary and forward to the painter.
#include <memory>
#include <mutex>
#include <new>

#include "OutputImageApi.h"
#include "OutputImagePainter.h"
#include "StructuredException.h"

namespace {

// The module lock: made at process attach, deleted at detach; the output
// image code itself never takes it.
struct ModuleLock {
  std::unique_ptr<std::recursive_mutex> lock;
  bool initialised = false;
};
ModuleLock g_lock;
HINSTANCE g_module = nullptr;

// The block a handle points to: one owning reference to a painter.
struct PainterHandle {
  std::shared_ptr<outputimage::OutputImagePainter> painter;
};

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    InstallStructuredExceptionTranslator();
    g_module = module;
    DisableThreadLibraryCalls(module);
    if (!g_lock.initialised) {
      g_lock.lock.reset(new (std::nothrow) std::recursive_mutex());
      g_lock.initialised = g_lock.lock != nullptr;
    }
  } else if (reason == DLL_PROCESS_DETACH) {
    if (g_lock.initialised) {
      g_lock.lock.reset();
      g_lock.initialised = false;
    }
  }
  return TRUE;
}

DECLSPEC_EXPORT void* TOI_CreateObject() {
  try {
    auto painter = outputimage::createOutputImagePainter();
    if (!painter) return nullptr;
    return new PainterHandle{painter};
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT int32_t TOI_PaintOutputImage(void* handle, const OutputImageSetting* settings,
                                             const int32_t* documentSize, const int32_t* printSize, HDC dc) {
  if (!handle || !settings || !documentSize || !printSize || !dc) return 0;
  try {
    std::shared_ptr<outputimage::OutputImagePainter> painter = static_cast<PainterHandle*>(handle)->painter;
    if (!painter) return 0;
    outputimage::SettingMap map;
    for (const OutputImageSetting* node = settings; node; node = node->next) {
      if (!node->key || !node->value) continue;
      // The first node of a key wins.
      map.emplace(outputimage::pool(node->key), outputimage::pool(node->value));
    }
    if (map.empty()) return 0;
    painter->setSettings(map);
    painter->setDocumentSize(outputimage::PaperSize{documentSize[0], documentSize[1]});
    painter->setPrintSize(outputimage::PaperSize{printSize[0], printSize[1]});
    return painter->paint(dc) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

DECLSPEC_EXPORT void TOI_ReleaseObject(void* handle) {
  if (!handle) return;
  try {
    auto* block = static_cast<PainterHandle*>(handle);
    block->painter.reset();
    delete block;
  } catch (...) {
  }
}

}  // extern "C"
