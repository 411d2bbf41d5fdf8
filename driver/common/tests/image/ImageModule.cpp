// A module with an embedded image table for the image and import-hook tests:
// a named resource type before the dialogs, a dialog in two languages, and a
// call to MessageBoxW through its import slot.
#include <cstdint>

#include "tesnav/ModuleImage.h"
#include "windows.h"

namespace {

const uint8_t kFirst[52] = {1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0,    0, 0, 0x48,
                            0, 0, 0x50, 0,    0, 0, 0, 0, 0, 0xB8, 1, 4, 1};
const uint8_t kSecond[8] = {9, 9, 9, 9, 9, 9, 9, 9};
const uint8_t kCustom[4] = {1, 2, 3, 4};

const TesnavResourceEntry kResources[] = {
    {u"CUSTOMTYPE", u"X", 1033, kCustom, sizeof kCustom},
    {RT_DIALOG, u"DOCUMENTPROPERTIES", 1041, kSecond, sizeof kSecond},
    {RT_DIALOG, u"DOCUMENTPROPERTIES", 1033, kFirst, sizeof kFirst},
};

}  // namespace

TESNAV_MODULE_IMAGE(kResources, 4096)

extern "C" DECLSPEC_EXPORT int ShowBox(HWND owner, LPCWSTR text) {
  return tesnav_import_MessageBoxW(owner, text, u"Module", MB_OK);
}
