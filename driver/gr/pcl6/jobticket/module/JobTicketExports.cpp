// The four exports of tesnavgj. Each only catches and forwards.
#include <cstdint>

#include <type_traits>

#include "CriticalSection.h"
#include "JobTicketApi.h"
#include "JobTicketHandle.h"
#include "StructuredException.h"
#include "windows.h"

namespace {

// The module lock: made at process attach, deleted at detach; the job
// ticket code itself never takes it.
CriticalSection g_moduleLock;
// Set in DllMain at process attach, so it is null until the loader has made that call.
HINSTANCE g_module = nullptr;

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      InstallStructuredExceptionTranslator();
      g_module = module;
      g_moduleLock.attach();
      return TRUE;
    case DLL_PROCESS_DETACH:
      g_moduleLock.detach();
      return TRUE;
    // Windows looks at the result of process attach only, so the answer to a thread notice has no
    // effect.
    case DLL_THREAD_ATTACH:
    case DLL_THREAD_DETACH:
      return TRUE;
    default:
      return FALSE;
  }
}

// The array of names is read as a JobNamesRecord, so that record must keep the layout of a plain
// run of string pointers. No exception may cross into the calling module, hence a throw becomes
// null.
DECLSPEC_EXPORT void* TJT_initialize(HMODULE hostModule, CriticalSection* hostValue, const WCHAR* const* names) {
  try {
    return JobTicketHandle::create(hostModule, hostValue, reinterpret_cast<const JobNamesRecord*>(names));
  } catch (...) {
    return nullptr;
  }
}

// Deleting null does nothing, so this export needs no check of its own. A handle may be passed
// here once.
DECLSPEC_EXPORT void TJT_finalize(void* handle) {
  try {
    delete static_cast<JobTicketHandle*>(handle);
  } catch (...) {
  }
}

// With a null handle the length is not written, so a caller must not read it then.
DECLSPEC_EXPORT char* TJT_createCommand(void* handle, int32_t event, void* const* extra, const char* settings,
                                        int32_t* length) {
  if (!handle) return nullptr;
  try {
    return static_cast<JobTicketHandle*>(handle)->createCommand(event, reinterpret_cast<const JobExtraRecord*>(extra),
                                                                settings, length);
  } catch (...) {
    return nullptr;
  }
}

// Releasing a command needs its handle, so commands go back before TJT_finalize.
DECLSPEC_EXPORT void TJT_releaseCommand(void* handle, char* command) {
  if (!handle) return;
  try {
    static_cast<JobTicketHandle*>(handle)->releaseCommand(command);
  } catch (...) {
  }
}

}  // extern "C"

// The graphics module binds these by name with its own types.
static_assert(std::is_same<decltype(&TJT_initialize), TJT_initializeFn>::value, "TJT_initialize");
// Each of these checks stops the build when a signature drifts from the type its caller binds by
// name, where no linker would notice.
static_assert(std::is_same<decltype(&TJT_finalize), TJT_finalizeFn>::value, "TJT_finalize");
static_assert(std::is_same<decltype(&TJT_createCommand), TJT_createCommandFn>::value, "TJT_createCommand");
static_assert(std::is_same<decltype(&TJT_releaseCommand), TJT_releaseCommandFn>::value, "TJT_releaseCommand");
