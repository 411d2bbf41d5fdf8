// Recorded ShellExecuteW and counted COM initialisation.
#include <algorithm>
#include <string>
#include <vector>

#include "tesnav/Shell.h"
#include "windows.h"

namespace {

// A local static is built on first use, so the list exists even for a call made while other
// statics are still being initialised.
std::vector<tesnav::shell::Execution>& runs() {
  static std::vector<tesnav::shell::Execution> r;
  return r;
}
int g_init = 0, g_uninit = 0;
bool g_failInit = false;

std::u16string text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

namespace tesnav::shell {

std::vector<Execution> executions() { return runs(); }
void clearExecutions() { runs().clear(); }
int comInitCount() { return g_init; }
int comUninitCount() { return g_uninit; }
void failComInit(bool on) { g_failInit = on; }

}  // namespace tesnav::shell

extern "C" {

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show) {
  runs().push_back(tesnav::shell::Execution{text(verb), text(file), text(parameters), text(directory), show});
  // ShellExecuteW reports success by a value greater than 32, so 42 tells the caller that the
  // launch worked.
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD) {
  if (g_failInit) return E_FAIL;
  // Both counts only grow, so equal counts mean no initialisation is outstanding: after 1 init and
  // 1 uninit the next call gives S_OK, and a further one S_FALSE.
  return g_init++ == g_uninit ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // An unmatched call is ignored; g_uninit beyond g_init would spoil the comparison in
  // CoInitializeEx.
  if (g_uninit < g_init) ++g_uninit;
}
}
