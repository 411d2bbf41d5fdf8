// What a module's build embeds so that the stand-in can answer resource and
// image calls for it: the resource table, the image area the PE views are laid
// out in, and the import slots the module calls through.
//
// In one source file of the module:
//
//   static const TesnavResourceEntry kResources[] = {
//       {RT_DIALOG, u"DOCUMENTPROPERTIES", 1033, bytes, sizeof bytes}, ...};
//   TESNAV_MODULE_IMAGE(kResources, 16384)
//
// The module calls the imports of the table through tesnav_import(): a call
// to MessageBoxW goes through the slot that the import directory
// (ImageDirectoryEntryToData index 1) names as USER32.DLL!MessageBoxW, so a
// caller that rewrites that slot redirects the module's own calls, as patching
// an import address table does on Windows.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

struct TesnavResourceEntry {
  LPCWSTR type;   // MAKEINTRESOURCEW id or a name
  LPCWSTR name;   // MAKEINTRESOURCEW id or a name
  WORD language;  // 1033, ...
  const void* data;
  DWORD size;
};

// One imported DLL: its function names and the module's slots for them; the
// slot array ends with a null slot, the name array with a null name.
struct TesnavImportTable {
  const char* dll;
  const char* const* functions;
  void** slots;
};

struct TesnavModuleImage {
  const TesnavResourceEntry* resources;
  size_t resourceCount;
  unsigned char* area;  // inside the module's mapping: RVAs from the module base
  size_t areaSize;
  const TesnavImportTable* imports;  // ends with {nullptr, nullptr, nullptr}
};

// The slots of the imports every module routes: USER32.DLL!MessageBoxW.
namespace tesnav::image {
enum ImportSlot { kMessageBoxW = 0 };
}

#define TESNAV_MODULE_IMAGE(resources, areaBytes)                                                               \
  namespace {                                                                                                   \
  alignas(4096) unsigned char tesnav_image_area_[((areaBytes) + 4095) / 4096 * 4096];                           \
  const char* const tesnav_user32_names_[] = {"MessageBoxW", nullptr};                                          \
  const TesnavImportTable tesnav_imports_[] = {{"USER32.DLL", tesnav_user32_names_, tesnav_user32_slots()},     \
                                               {nullptr, nullptr, nullptr}};                                    \
  const TesnavModuleImage tesnav_module_image_{resources, sizeof(resources) / sizeof((resources)[0]),           \
                                               tesnav_image_area_, sizeof tesnav_image_area_, tesnav_imports_}; \
  }                                                                                                             \
  extern "C" DECLSPEC_EXPORT const TesnavModuleImage* tesnav_module_image() { return &tesnav_module_image_; }

// The module's import slots (one array per module, hidden: each module has its
// own). The slots and the image area have pages of their own, so that
// changing their protection (VirtualProtect before a patch) touches nothing else.
__attribute__((visibility("hidden"))) inline void** tesnav_user32_slots() {
  alignas(4096) static void* slots[4096 / sizeof(void*)] = {reinterpret_cast<void*>(&::MessageBoxW), nullptr};
  return slots;
}

// MessageBoxW as the module calls it: through its import slot.
inline int tesnav_import_MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  using Fn = int (*)(HWND, LPCWSTR, LPCWSTR, UINT);
  return reinterpret_cast<Fn>(tesnav_user32_slots()[tesnav::image::kMessageBoxW])(owner, text, caption, type);
}
