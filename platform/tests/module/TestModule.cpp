// A module for the loader tests. Its DllMain appends one line per call to the
// file named by TESNAV_TEST_MODULE_LOG: "<reason> <own file name>"; it answers
// FALSE to DLL_PROCESS_ATTACH when TESNAV_TEST_MODULE_FAIL is set. When
// TESNAV_TEST_MODULE_HOLD names another module file, it holds that module from
// its attach to its detach, as a module holds a library it binds. When
// TESNAV_TEST_MODULE_STATIC is set, a static object of the module adds
// "destroyed <own file name>" as it is destroyed. A thread of its own lets go
// of it with FreeLibraryAndExitThread. Its file carries a version record in
// Japanese (0411, code page 04b0).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tesnav/Paths.h"
#include "tesnav/VersionRecord.h"
#include "windows.h"

TESNAV_VERSION_RECORD(
    "Translation=041104b0\n"
    "FileVersion=4.5.6.7\n"
    "FileDescription=\xe8\xa9\xa6\xe9\xa8\x93\n"
    "broken line\n");

namespace {

struct ReleasingThread {
  HANDLE go;
  HMODULE module;
};

DWORD WINAPI releaseWhenTold(LPVOID argument) {
  const ReleasingThread parameters = *static_cast<ReleasingThread*>(argument);
  delete static_cast<ReleasingThread*>(argument);
  WaitForSingleObject(parameters.go, INFINITE);
  FreeLibraryAndExitThread(parameters.module, 7);
}

std::string fileName(HINSTANCE instance) {
  WCHAR name[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(instance, name, MAX_PATH);
  return tesnav::utf8FromUtf16(std::u16string(name, n));
}

void record(const char* what, const std::string& name) {
  const char* log = std::getenv("TESNAV_TEST_MODULE_LOG");
  if (!log) return;
  FILE* f = std::fopen(log, "a");
  if (!f) return;
  std::fprintf(f, "%s %s\n", what, name.c_str());
  std::fclose(f);
}

void record(const char* what, HINSTANCE instance) { record(what, fileName(instance)); }

// Notes its own destruction once named (at attach, when asked for).
struct NotedStatic {
  std::string name;
  ~NotedStatic() {
    if (!name.empty()) record("destroyed", name);
  }
};
NotedStatic g_noted;

// The module named by TESNAV_TEST_MODULE_HOLD, loaded at attach unless it is
// this one.
HMODULE g_held = nullptr;

void holdNamedModule(HINSTANCE instance) {
  const char* other = std::getenv("TESNAV_TEST_MODULE_HOLD");
  if (!other) return;
  const std::u16string path = tesnav::windowsPath(other);
  WCHAR name[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(instance, name, MAX_PATH);
  if (std::u16string(name, n) != path) g_held = LoadLibraryW(path.c_str());
}

void releaseHeldModule() {
  if (g_held) FreeLibrary(g_held);
  g_held = nullptr;
}

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      record("attach", instance);
      if (std::getenv("TESNAV_TEST_MODULE_STATIC")) g_noted.name = fileName(instance);
      holdNamedModule(instance);
      return std::getenv("TESNAV_TEST_MODULE_FAIL") ? FALSE : TRUE;
    case DLL_PROCESS_DETACH:
      record("detach", instance);
      releaseHeldModule();
      break;
    case DLL_THREAD_ATTACH:
      record("thread-attach", instance);
      break;
    case DLL_THREAD_DETACH:
      record("thread-detach", instance);
      break;
  }
  return TRUE;
}

DECLSPEC_EXPORT int TestModuleAnswer() { return 42; }

// An address inside this module, for GetModuleHandleExW.
DECLSPEC_EXPORT const void* TestModuleAddress() { return reinterpret_cast<const void*>(&TestModuleAnswer); }

// Starts a thread that holds a reference on this module, waits for `go` and
// ends with FreeLibraryAndExitThread (exit code 7).
DECLSPEC_EXPORT HANDLE TestModuleStartReleasingThread(HANDLE go) {
  auto* parameters = new ReleasingThread{go, nullptr};
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&releaseWhenTold),
                     &parameters->module);
  HANDLE thread = CreateThread(nullptr, 0, releaseWhenTold, parameters, 0, nullptr);
  if (!thread) delete parameters;
  return thread;
}
}
