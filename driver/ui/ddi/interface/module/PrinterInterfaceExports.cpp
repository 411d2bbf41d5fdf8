// The exports of tesnavui: catch everything at the boundary and forward to
// the printer-interface code.
#include <memory>
#include <set>
#include <string>

#include "ComponentFactory.h"
#include "CriticalSection.h"
#include "DeviceSettingsState.h"
#include "Encrypt.h"
#include "JobCodeNames.h"
#include "LocalStorageFolders.h"
#include "NamedSettings.h"
#include "PrinterEvent.h"
#include "PropertySheets.h"
#include "SettingsApi.h"
#include "StructuredException.h"
#include "compstui.h"

namespace {

// The module state: made at process attach, the lock deleted at detach.
CriticalSection g_moduleLock;
// Owns the object whose raw pointer sits in g_context and is given to the core components. Detach
// leaves it alone, so it outlives g_context.
std::shared_ptr<Encrypt> g_encrypt;
// Null until attach has built it, and the exports use it as the sign that the module is ready.
// Most then return their failure value; the conversion, capabilities and document-event exports
// pass an empty function instead.
std::unique_ptr<ModuleContext> g_context;
std::unique_ptr<ThreadLocalStorage> g_threads;
// Holds borrowed pointers to the lock and to g_threads, so it has to be emptied before either of
// them goes.
SheetContext g_sheets;

}  // namespace

extern "C" {

// A FALSE from process attach makes Windows refuse the load and call the detach branch at once.
// That branch therefore tests each object before using it, as attach may have stopped halfway.
DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  try {
    if (reason == DLL_PROCESS_ATTACH) {
      InstallStructuredExceptionTranslator();
      // The lock comes first because the context, the core components and the sheet context all
      // store its address.
      if (!g_moduleLock.initialised()) g_moduleLock.attach();
      g_encrypt = Encrypt::create(module);
      if (!g_encrypt) return FALSE;
      g_context = std::make_unique<ModuleContext>(MakeModuleContext(module, &g_moduleLock, g_encrypt.get()));
      // This object lives only until the end of the branch. What stays are the function objects it
      // returns, copied into g_context and g_sheets, so they must not refer back to it.
      CoreComponents core(module, &g_moduleLock, g_encrypt.get());
      g_context->buildDevmode = core.devmodeBuilder();
      g_context->capsDB = core.capsDBSource();
      g_context->metaData = core.metaDataSource();
      g_context->saveSettings = core.settingsSaver();
      g_context->startDocPopup = core.startDocPopup();
      g_threads = ThreadLocalStorage::create();
      if (!g_threads) return FALSE;
      g_sheets = SheetContext{module, &g_moduleLock, core.componentFactories(), g_threads.get()};
    } else if (reason == DLL_THREAD_DETACH) {
      // Windows sends this notice on the thread that is ending, so only that thread's cached sheet
      // objects are released.
      if (g_threads) g_threads->releaseThreadValue();
    } else if (reason == DLL_PROCESS_DETACH) {
      // The thread that unloads the module gets no thread notice of its own, so its cache is
      // emptied here, while the TLS index still exists.
      if (g_threads) g_threads->releaseThreadValue();
      // A clean-up thread still running must not outlive the code.
      WaitForLocalStorageCleanUps(30000);
      ReleaseAllDevmodeCopies();
      // Drops the raw pointer to the thread storage before the next line frees it.
      g_sheets = SheetContext{};
      g_threads.reset();
      g_context.reset();
      // The lock goes last, since the clean-up passes and the objects released above may still use
      // it until then.
      if (g_moduleLock.initialised()) g_moduleLock.detach();
    }
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  try {
    // g_context stands in for g_sheets here: the same attach fills both, and a failure between the
    // two ends the load.
    if (!g_context) return -1;
    return HandleDocumentPropertySheets(g_sheets, info, lParam);
  } catch (...) {
    return -1;
  }
}

DECLSPEC_EXPORT LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  try {
    if (!g_context) return -1;
    return HandleDevicePropertySheets(g_sheets, info, lParam);
  } catch (...) {
    return -1;
  }
}

DECLSPEC_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD, LPARAM) {
  try {
    if (!g_context) return FALSE;
    return HandlePrinterEvent(*g_context, printerName, event);
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE upgradeInfo) {
  try {
    if (!g_context) return FALSE;
    return HandleUpgradePrinter(*g_context, level, upgradeInfo);
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL WINAPI DrvDriverEvent(DWORD event, DWORD level, LPBYTE driverInfo, LPARAM) {
  try {
    // Needs no g_context test, because the handler takes nothing from the module state.
    return HandleDriverEvent(event, level, driverInfo);
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, PDEVMODEW input, PDEVMODEW output, LONG* needed,
                                              DWORD mode) {
  try {
    // Without a context an empty builder is passed, the same state as a driver core that is not
    // linked in, so the handler has to cope with an unset one.
    return HandleConvertDevMode(printerName, input, output, needed, mode,
                                g_context ? g_context->buildDevmode : DevmodeBuilder());
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR, WORD code, PVOID output, PDEVMODEW devmode) {
  try {
    // The signed result is returned as a DWORD, so -1 reaches the caller as 0xFFFFFFFF.
    return static_cast<DWORD>(HandleDeviceCapabilities(printer, code, output, devmode,
                                                       g_context ? g_context->capsDB : CapsDBSource(),
                                                       g_context ? g_context->metaData : MetaDataSource()));
  } catch (...) {
    return static_cast<DWORD>(-1);
  }
}

DECLSPEC_EXPORT INT WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inputSize, PVOID input,
                                            ULONG outputSize, PVOID output) {
  try {
    return HandleDocumentEvent(printer, dc, event, inputSize, input, outputSize, output,
                               g_context ? g_context->startDocPopup : StartDocPopup());
  } catch (...) {
    // Unlike the other exports, an exception is answered with success: a failure code would make
    // Windows fail the application's print call.
    return DOCUMENTEVENT_SUCCESS;
  }
}

DECLSPEC_EXPORT BOOL WINAPI TUI_GetDevmodeSettings(const DEVMODEW* devmode, DWORD size, char16_t* settings,
                                                   DWORD capacity, DWORD* needed) {
  try {
    Json::Value read;
    // The answer is written only after a successful read; otherwise settings and needed stay
    // untouched. A text of 20 characters sets needed to 21, and a caller whose buffer was too
    // small can call again with that capacity.
    return ReadDevmodeSettings(devmode, size, read) && AnswerJson(read, settings, capacity, needed);
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL WINAPI TUI_SetDevmodeSettings(DEVMODEW* devmode, DWORD size, const char16_t* settings,
                                                   BOOL changed) {
  try {
    // BOOL is an integer, so a value such as 2 also counts as changed.
    return WriteDevmodeSettings(devmode, size, settings, changed != FALSE);
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL WINAPI TUI_ChoosePluginSettings(HANDLE printer, DEVMODEW* devmode, DWORD size,
                                                     const char16_t* chosen) {
  try {
    if (!g_context) return FALSE;
    return ChoosePluginSettings(g_context->module, &g_moduleLock, printer, devmode, size, chosen);
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL WINAPI TUI_GetModelItems(HANDLE printer, char16_t* items, DWORD capacity, DWORD* needed) {
  try {
    if (!g_context) return FALSE;
    Json::Value read;
    return ReadModelItems(g_context->module, &g_moduleLock, printer, read) && AnswerJson(read, items, capacity, needed);
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL WINAPI TUI_GetNamedModelItems(HANDLE printer, const char16_t* names, char16_t* items,
                                                   DWORD capacity, DWORD* needed) {
  try {
    std::set<std::string> asked;
    // The names are parsed before the database is opened, so a text that is no array of names
    // costs no database access. The set asks for a name given twice only once.
    if (!g_context || !ParseItemNames(names, asked)) return FALSE;
    Json::Value read;
    return ReadNamedModelItems(g_context->module, &g_moduleLock, printer, asked, read) &&
           AnswerJson(read, items, capacity, needed);
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL WINAPI TUI_GetJobCodeNames(HANDLE printer, const DEVMODEW* devmode, DWORD size,
                                                char16_t* names, DWORD capacity, DWORD* needed) {
  try {
    if (!g_context) return FALSE;
    Json::Value read;
    return ReadJobCodeNames(g_context->module, &g_moduleLock, printer, devmode, size, read) &&
           AnswerJson(read, names, capacity, needed);
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT DWORD WINAPI TUI_GetDeviceSettingsState(HANDLE printer) {
  try {
    // g_encrypt is tested as well because it is dereferenced below. The 0 returned here is the
    // same as after an exception, so a caller cannot tell the two apart.
    if (!g_context || !g_encrypt) return 0;
    return static_cast<DWORD>(ReadDeviceSettingsState(&g_moduleLock, *g_encrypt, printer));
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
