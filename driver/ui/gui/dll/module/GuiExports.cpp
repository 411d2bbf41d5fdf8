// The exports of the user-interface library: they catch everything at the
// boundary and forward to the session.
#include <cstdint>

#include "GuiSession.h"
#include "ImportHook.h"
#include "tesnav/ModuleImage.h"
#include "windows.h"

namespace {

// The isolation manifest (resource 2): common controls version 6.
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
    "  <dependency><dependentAssembly>\n"
    "    <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"\n"
    "                      processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
    "  </dependentAssembly></dependency>\n"
    "</assembly>\n";

// The length leaves out the string's closing zero, so the resource ends with the manifest's last
// newline.
const TesnavResourceEntry kResources[] = {
    {RT_MANIFEST, MAKEINTRESOURCEW(2), 1033, kManifest, sizeof kManifest - 1},
};

// The ActiveX host window class, registered while the library is loaded.
const char16_t kAxHostClass[] = u"AtlAxWin";

// Has no handling of its own; a window of this class gets the system's default behaviour for each
// message.
LRESULT CALLBACK axHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The result of the registration is not looked at, so a failure here does not stop the library
// from loading.
void registerAxHost(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = axHostProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kAxHostClass;
  RegisterClassW(&windowClass);
}

}  // namespace

TESNAV_MODULE_IMAGE(kResources, 4096)

extern "C" {

// Returns TRUE whatever happens, so an exception during set-up does not make the load fail.
DECLSPEC_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  try {
    if (reason == DLL_PROCESS_ATTACH) {
      GuiSession::setModuleInstance(instance);
      ImportHook::setModuleBase(instance);
      registerAxHost(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
      // The class points at a window procedure inside this library, so it must not outlive the
      // library's code in memory.
      UnregisterClassW(kAxHostClass, instance);
    }
  } catch (...) {
  }
  return TRUE;
}

// Returns the page array and hands the session out through an opaque pointer, which the caller
// passes back to AutoConfig and DestroyProperty. The pointers pageCount and session may be null as
// far as this function goes. On an exception the caller sees no pages, a count of 0 and a null
// session; initialPage is then left as it was.
DECLSPEC_EXPORT HPROPSHEETPAGE* CreateProperty(MetaDataIF* metaData, BOOL isDevice, PrinterHandle* printer,
                                               CriticalSection* lock, GuiResultCallback callback, void* context,
                                               int* pageCount, int* initialPage, void** session) {
  try {
    GuiObjects_S* made = nullptr;
    HPROPSHEETPAGE* pages =
        GuiSession::createProperty(metaData, isDevice, printer, lock, callback, context, pageCount, initialPage, &made);
    if (session) *session = made;
    return pages;
  } catch (...) {
    if (pageCount) *pageCount = 0;
    if (session) *session = nullptr;
    return nullptr;
  }
}

// The cast is unchecked: session must be a pointer that CreateProperty stored, or null.
DECLSPEC_EXPORT void DestroyProperty(void* session) {
  try {
    GuiSession::destroyProperty(static_cast<GuiObjects_S*>(session));
  } catch (...) {
  }
}

DECLSPEC_EXPORT void AutoConfig(MetaDataIF* metaData, void* session, GuiResultCallback callback, void* context) {
  try {
    GuiSession::autoConfig(metaData, static_cast<GuiObjects_S*>(session), callback, context);
  } catch (...) {
  }
}

}  // extern "C"
