// The exports of tesnavcp: catch everything at the boundary and forward to
// the pop-up object.
#include <memory>

#include "CriticalSection.h"
#include "Encrypt.h"
#include "PondaApi.h"
#include "PondaEnvironment.h"
#include "PopupDialogLayer.h"
#include "StructuredException.h"
#include "TesPonda.h"

namespace {

// The module-wide state: module handle, module lock and job-code client,
// made at process attach and kept for the life of the module.
CriticalSection g_moduleLock;
// Each pop-up object gets its own copy, so the client and dialog layer are shared by reference
// count while the lock stays a plain pointer into this module.
PondaEnvironment g_environment;

TesPonda* ponOf(void* pon) { return static_cast<TesPonda*>(pon); }

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    InstallStructuredExceptionTranslator();
    g_environment.module = module;
    DisableThreadLibraryCalls(module);
    if (!g_moduleLock.initialised()) g_moduleLock.attach();
    g_environment.lock = &g_moduleLock;
    // A throw here does not stop the load. If the client fails, the dialog layer is not made
    // either; stored bytes then cannot be coded, and a needed dialog counts as not confirmed.
    try {
      g_environment.encrypt = Encrypt::create(module);
      g_environment.dialogs = createPopupDialogLayer();
    } catch (...) {
    }
  } else if (reason == DLL_PROCESS_DETACH) {
    // Undone in reverse order of attach, so the lock goes last.
    g_environment.dialogs.reset();
    g_environment.encrypt.reset();
    g_moduleLock.detach();
  }
  return TRUE;
}

DECLSPEC_EXPORT void* PON_CreateTesPon(PrinterHandle* printer, const WCHAR* driverName, const WCHAR* printerDirectory) {
  try {
    return TesPonda::create(g_environment, printer, driverName, printerDirectory);
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT void PON_ReleaseTesPon(void* pon) {
  try {
    // Deleting null does nothing, so a null handle needs no test.
    delete ponOf(pon);
  } catch (...) {
  }
}

DECLSPEC_EXPORT int32_t PON_GetData(void* pon, uint32_t kind, BYTE* buffer, uint32_t bufferSize, uint32_t* dataSize) {
  if (!pon || !dataSize) return 0;
  try {
    // For 40 stored bytes, a null buffer yields size 40, and the second call must pass exactly 40.
    return ponOf(pon)->getData(kind, buffer, bufferSize, dataSize);
  } catch (...) {
    return 0;
  }
}

DECLSPEC_EXPORT int32_t PON_SetData(void* pon, uint32_t kind, const BYTE* bytes, uint32_t size) {
  // Refusing zero bytes keeps an empty call from replacing a stored job code.
  if (!pon || !bytes || size == 0) return 0;
  try {
    return ponOf(pon)->setData(kind, bytes, size);
  } catch (...) {
    return 0;
  }
}

DECLSPEC_EXPORT int32_t PON_IsNeededPopup(void* pon, MetaDataIF* metaData) {
  if (!pon || !metaData) return 0;
  try {
    return ponOf(pon)->isNeededPopup(metaData) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

DECLSPEC_EXPORT void PON_PopupDialog(void* pon, const WCHAR* jobId) {
  if (!pon || !jobId) return;
  try {
    // The id becomes a string inside the try, so a failed allocation stays within the module.
    ponOf(pon)->popupDialog(jobId);
  } catch (...) {
  }
}

DECLSPEC_EXPORT int32_t PON_GetCodeData(void* pon, const WCHAR* jobId, BYTE* buffer, uint32_t bufferSize,
                                        uint32_t* dataSize) {
  if (!pon || !jobId || !dataSize) return 0;
  try {
    return ponOf(pon)->getCodeData(jobId, buffer, bufferSize, dataSize);
  } catch (...) {
    return 0;
  }
}

// The two words after the job id are the host's and not used here.
DECLSPEC_EXPORT int32_t PON_GetPopupResult(void* pon, const WCHAR* jobId, uintptr_t, uintptr_t) {
  // 0 reads as cancelled, so a bad call or an exception never passes for a confirmation.
  if (!pon || !jobId) return 0;
  try {
    // Reading removes the record: a cancelled job answers 0 once, then 1, so the host must keep
    // the first answer.
    return ponOf(pon)->getPopupResult(jobId) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
