// The GUI resource module: the page frames "DOCUMENTPROPERTIES" and
// "DEVICEPROPERTIES" (extended dialog templates, 52 bytes, no controls).
#include <array>
#include <cstddef>
#include <cstdint>

#include "tesnav/ModuleImage.h"
#include "windows.h"

namespace {

// DLGTEMPLATEEX: dlgVer 1, signature 0xFFFF, helpID 0, exStyle 0, style
// WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_FIXEDSYS, no items, (0, 0, 440, 260)
// dialog units, no menu, the default class, no title, 8 pt, weight 0, not
// italic, DEFAULT_CHARSET, "Tahoma".
constexpr std::array<uint8_t, 52> kPageFrame = {{
    0x01, 0x00, 0xFF, 0xFF,                                            // dlgVer, signature
    0x00, 0x00, 0x00, 0x00,                                            // helpID
    0x00, 0x00, 0x00, 0x00,                                            // exStyle
    0x48, 0x00, 0x00, 0x50,                                            // style 0x50000048
    0x00, 0x00,                                                        // cDlgItems
    0x00, 0x00, 0x00, 0x00,                                            // x, y
    0xB8, 0x01, 0x04, 0x01,                                            // cx 440, cy 260
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                // menu, class, title
    0x08, 0x00, 0x00, 0x00,                                            // pointsize 8, weight 0
    0x00, 0x01,                                                        // italic 0, charset 1
    'T',  0,    'a',  0,    'h',  0,    'o', 0, 'm', 0, 'a', 0, 0, 0,  // "Tahoma"
}};
// Each sheet kind has a template of its own: a session writes its page size
// into the template of its kind only.
alignas(4) const std::array<uint8_t, 52> kDocumentPage = kPageFrame;
alignas(4) const std::array<uint8_t, 52> kDevicePage = kPageFrame;

const TesnavResourceEntry kResources[] = {
    {RT_DIALOG, u"DOCUMENTPROPERTIES", 1033, kDocumentPage.data(), sizeof kDocumentPage},
    {RT_DIALOG, u"DEVICEPROPERTIES", 1033, kDevicePage.data(), sizeof kDevicePage},
};

}  // namespace

TESNAV_MODULE_IMAGE(kResources, 1024)

extern "C" DECLSPEC_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
