// Modules: loading, symbol look-up, module file names and DllMain delivery.
//
// A module is an ELF shared object with its Windows file name ("name.dll").
// LoadLibraryExW dlopens it (RTLD_NOW | RTLD_LOCAL) and, on its first load,
// calls its exported `DllMain(HINSTANCE, DWORD, LPVOID)` with
// DLL_PROCESS_ATTACH; FreeLibrary calls DLL_PROCESS_DETACH before the last
// unload. Threads started by CreateThread deliver DLL_THREAD_ATTACH and
// DLL_THREAD_DETACH to every loaded module. The HMODULE of a module is the
// address it is mapped at, so that any address inside it maps back to it.
// The system DLLs the driver binds at run time (kernel32.dll, wtsapi32.dll,
// psapi.dll, ...) resolve to this platform library itself.
#pragma once
#include "win/base.h"
#include "win/error.h"

#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_IGNORE_CODE_AUTHZ_LEVEL 0x00000010u
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020u
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040u
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100u
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200u
#define LOAD_LIBRARY_SEARCH_USER_DIRS 0x00000400u
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000u

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// The generic function type (void (*)()), so that casting the result of
// GetProcAddress to the real signature draws no -Wcast-function-type warning.
typedef void (*FARPROC)();
typedef void (*NEARPROC)();
typedef void (*PROC)();
typedef BOOL (*PDLLMAIN)(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Activation contexts: accepted and ignored (there are no side-by-side assemblies).
typedef struct tagACTCTXW {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  LANGID wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
} ACTCTXW, *PACTCTXW;
typedef const ACTCTXW* PCACTCTXW;
static_assert(sizeof(ACTCTXW) == 56, "ACTCTXW, 64-bit");

#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x001u
#define ACTCTX_FLAG_LANGID_VALID 0x002u
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x004u
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x008u
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x010u
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x020u
#define ACTCTX_FLAG_HMODULE_VALID 0x080u

extern "C" {
// Path in Windows form (either separator). A bare name ("x.dll"; ".dll" is
// added when the name has no extension) is looked for in the folder of the
// program and in the system and Windows folders, never in the current folder.
// Errors: ERROR_MOD_NOT_FOUND (no such file, or a dependency is missing),
// ERROR_BAD_EXE_FORMAT (not a loadable object), ERROR_PROC_NOT_FOUND (an
// unresolved symbol), ERROR_DLL_INIT_FAILED (DllMain answered FALSE).
WINAPI_EXPORT HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
WINAPI_EXPORT HMODULE LoadLibraryW(LPCWSTR fileName);
WINAPI_EXPORT HMODULE LoadLibraryA(LPCSTR fileName);
WINAPI_EXPORT HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE reserved, DWORD flags);
WINAPI_EXPORT BOOL FreeLibrary(HMODULE module);
// Finds only symbols defined by the module itself (not by what it links);
// ordinals are not supported (ERROR_PROC_NOT_FOUND).
WINAPI_EXPORT FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// NULL module: the program. The text is truncated to size - 1 characters plus
// NUL when it does not fit; the result is then size with ERROR_INSUFFICIENT_BUFFER.
WINAPI_EXPORT DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
WINAPI_EXPORT DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// By base name or full path, without taking a reference; NULL: the program.
WINAPI_EXPORT HMODULE GetModuleHandleW(LPCWSTR moduleName);
WINAPI_EXPORT HMODULE GetModuleHandleA(LPCSTR moduleName);
WINAPI_EXPORT BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleNameOrAddress, HMODULE* module);
WINAPI_EXPORT BOOL DisableThreadLibraryCalls(HMODULE module);
// Ends the calling thread and gives up its reference on the module (NULL:
// none) once the thread's stack is unwound, so that a module's own thread can
// let go of the module without running its code after the unload.
[[noreturn]] WINAPI_EXPORT void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode);

WINAPI_EXPORT HANDLE CreateActCtxW(PCACTCTXW actCtx);
WINAPI_EXPORT void AddRefActCtx(HANDLE actCtx);
WINAPI_EXPORT void ReleaseActCtx(HANDLE actCtx);
WINAPI_EXPORT BOOL ActivateActCtx(HANDLE actCtx, ULONG_PTR* cookie);
WINAPI_EXPORT BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
}
