// The exports of tesnavuo: catch everything at the boundary and forward to the painter.
#include <memory>

#include "CriticalSection.h"
#include "OutputImageHandle.h"
#include "StructuredException.h"

namespace {

// The module lock: made at process attach, deleted at detach; the output
// image code itself never takes it.
CriticalSection g_moduleLock;
// Holds the module handle passed at process attach.
HINSTANCE g_module = nullptr;

}  // namespace

using outputimage::PainterHandle;

extern "C" {

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    InstallStructuredExceptionTranslator();
    g_module = module;
    // Thread attach and detach calls are switched off, so DllMain has only the two process events
    // to handle.
    DisableThreadLibraryCalls(module);
    g_moduleLock.attach();
  } else if (reason == DLL_PROCESS_DETACH) {
    g_moduleLock.detach();
  }
  return TRUE;
}

// The caller owns the returned block and must hand it to TOI_ReleaseObject.
DECLSPEC_EXPORT void* TOI_CreateObject() {
  try {
    auto painter = outputimage::createOutputImagePainter();
    if (!painter) return nullptr;
    return new PainterHandle{painter};
  } catch (...) {
    return nullptr;
  }
}

// Each size points to two integers, width then length, in tenths of a millimetre. The answer is 1
// only for a completed paint.
DECLSPEC_EXPORT int32_t TOI_PaintOutputImage(void* handle, const OutputImageSetting* settings,
                                             const int32_t* documentSize, const int32_t* printSize, HDC dc) {
  if (!handle || !settings || !documentSize || !printSize || !dc) return 0;
  try {
    // This copy holds its own reference to the painter for the length of the call.
    std::shared_ptr<outputimage::OutputImagePainter> painter = static_cast<PainterHandle*>(handle)->painter;
    if (!painter) return 0;
    const outputimage::SettingMap map = outputimage::settingMapOf(settings);
    // Empty when no node has both a key and a value; the painter then keeps its earlier state.
    if (map.empty()) return 0;
    // Settings and both sizes must be in place before paint, which derives the geometry from them.
    painter->setSettings(map);
    painter->setDocumentSize(outputimage::PaperSize{documentSize[0], documentSize[1]});
    painter->setPrintSize(outputimage::PaperSize{printSize[0], printSize[1]});
    return painter->paint(dc) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// Null is accepted; any other handle may be passed once, as its block is deleted here.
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
