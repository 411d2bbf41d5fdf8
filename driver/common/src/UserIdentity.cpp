/*
 * Finds the name of the user at the machine, and reports the system folders and the Windows
 * version. GetInteractiveUserName() tries the thread's own user first, then the active terminal
 * session, then the owner of the Explorer process. GetUserNameW answers for whomever the thread
 * impersonates, so a name behind a token is read by impersonating it for a moment and then
 * restoring the earlier state. The name functions report failure as empty text, which lets the
 * next source be tried.
 */
#include "UserIdentity.h"

#include <vector>

#include "DllFile.h"
#include "MakeShared.h"
#include "StringUtil.h"
#include "windows.h"

namespace {

// A system DLL loaded from the system folder for one call.
std::unique_ptr<DllFile> loadSystemDll(const char16_t* name) {
  std::unique_ptr<DllFile> dll = DllFile::create(GetSystemFolder() + u"\\" + name);
  if (!dll) ThrowBadAllocation("Bad Allocation : DllFile.");
  return dll;
}

// Closes its handle at the end of the scope; copying is off because two owners would close it
// twice. out() lets a call overwrite the handle without closing the old one, so use it once per
// object.
class TokenHandle {
 public:
  TokenHandle() = default;
  ~TokenHandle() {
    if (h_) CloseHandle(h_);
  }
  TokenHandle(const TokenHandle&) = delete;
  TokenHandle& operator=(const TokenHandle&) = delete;
  HANDLE* out() { return &h_; }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_ = nullptr;
};

// Runs `body` while the thread impersonates `token`, then puts back whatever
// the thread did before (its own impersonation of a client included).
template <class Body>
void withImpersonation(HANDLE token, Body body) {
  TokenHandle previous;
  // This fails for a thread without a token, the usual case, and leaves previous null. TRUE has
  // access checked against the process and not against the impersonated client, who may lack the
  // right.
  OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE | TOKEN_QUERY, TRUE, previous.out());
  // The body does not run then, so the caller's name stays empty.
  if (!ImpersonateLoggedOnUser(token)) return;
  // The body must not throw, or the lines that end the impersonation would be skipped.
  // GetCurrentUserName catches its own exceptions.
  body();
  RevertToSelf();
  // RevertToSelf leaves the thread with no token at all, so an earlier one has to be set again;
  // nullptr stands for the current thread.
  if (previous) SetThreadToken(nullptr, previous.get());
}

}  // namespace

std::u16string GetCurrentUserName() {
  try {
    WCHAR buffer[257] = {};
    DWORD size = 257;
    if (!GetUserNameW(buffer, &size)) return {};
    return WideFromBuffer(buffer, 257);
  } catch (...) {
    return {};
  }
}

bool IsThreadImpersonating() {
  try {
    TokenHandle token;
    // A thread has a token of its own only if one was assigned to it, so failing to open one means
    // it is not impersonating.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_DUPLICATE | TOKEN_IMPERSONATE | TOKEN_QUERY, FALSE, token.out()) ||
        !token)
      return false;
    // This preset stands if the query below fails, so a thread with a readable token then counts
    // as impersonating.
    TOKEN_TYPE type = TokenImpersonation;
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenType, &type, sizeof type, &size);
    return type == TokenImpersonation;
  } catch (...) {
    return false;
  }
}

std::u16string GetThreadUserName() {
  try {
    // While the thread impersonates, the user name is the client's: the
    // person who prints, not whoever happens to own a session.
    if (IsThreadImpersonating()) return GetCurrentUserName();
    TokenHandle token;
    OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, token.out());
    // Without a thread token the name is that of the process's user.
    if (!token) return GetCurrentUserName();
    std::u16string name;
    withImpersonation(token.get(), [&] { name = GetCurrentUserName(); });
    return name;
  } catch (...) {
    return {};
  }
}

std::u16string GetSessionUserName() {
  try {
    // Keep dll in scope as long as the functions taken from it are in use, the last freeMemory
    // included.
    const auto dll = loadSystemDll(u"wtsapi32.dll");
    const auto enumerateSessions = dll->function<decltype(&WTSEnumerateSessionsW)>("WTSEnumerateSessionsW");
    const auto querySession = dll->function<decltype(&WTSQuerySessionInformationW)>("WTSQuerySessionInformationW");
    const auto freeMemory = dll->function<decltype(&WTSFreeMemory)>("WTSFreeMemory");
    if (!enumerateSessions || !querySession || !freeMemory) return {};

    PWTS_SESSION_INFOW sessions = nullptr;
    DWORD count = 0;
    if (enumerateSessions(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count) != 1) return {};
    std::u16string name;
    // Ends at the first active session whose user name can be queried, even if that name is empty.
    // Sessions that fail a query are passed over.
    for (DWORD i = 0; i < count; ++i) {
      LPWSTR answer = nullptr;
      DWORD bytes = 0;
      if (querySession(WTS_CURRENT_SERVER_HANDLE, sessions[i].SessionId, WTSConnectState, &answer, &bytes) != 1)
        continue;
      // The size is checked before the buffer is read as a state, and the state is read before the
      // buffer is freed.
      const bool active = answer && bytes >= sizeof(WTS_CONNECTSTATE_CLASS) &&
                          *reinterpret_cast<WTS_CONNECTSTATE_CLASS*>(answer) == WTSActive;
      freeMemory(answer);
      if (!active) continue;
      // The old buffer is already freed, so its address must not be left for the test after the
      // second query.
      answer = nullptr;
      if (querySession(WTS_CURRENT_SERVER_HANDLE, sessions[i].SessionId, WTSUserName, &answer, &bytes) == 1 && answer) {
        // bytes counts the terminator as well; WideFromBuffer stops in front of it.
        name = WideFromBuffer(answer, bytes / sizeof(WCHAR));
        freeMemory(answer);
        break;
      }
    }
    freeMemory(sessions);
    return name;
  } catch (...) {
    return {};
  }
}

std::u16string GetExplorerUserName() {
  try {
    const auto dll = loadSystemDll(u"psapi.dll");
    const auto enumProcesses = dll->function<decltype(&EnumProcesses)>("EnumProcesses");
    const auto enumModules = dll->function<decltype(&EnumProcessModules)>("EnumProcessModules");
    const auto baseName = dll->function<decltype(&GetModuleBaseNameW)>("GetModuleBaseNameW");
    if (!enumProcesses || !enumModules || !baseName) return {};

    std::vector<DWORD> ids;
    DWORD bytes = 0;
    for (DWORD room = 256; room < 65536; room += 256) {
      ids.assign(room, 0);
      if (enumProcesses(ids.data(), room * static_cast<DWORD>(sizeof(DWORD)), &bytes)) break;
      bytes = 0;
    }
    ids.resize(bytes / sizeof(DWORD));

    HANDLE explorer = nullptr;
    for (DWORD id : ids) {
      // Only what is needed to read the name and the token.
      HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, id);
      if (!process) continue;
      HMODULE module = nullptr;
      DWORD needed = 0;
      WCHAR name[260] = {};
      // Room for one module is enough, because the first one listed is the program itself.
      // Processes that cannot be read are skipped.
      if (!enumModules(process, &module, sizeof module, &needed) || baseName(process, module, name, 260) == 0) {
        CloseHandle(process);
        continue;
      }
      if (ToLowerAscii(WideFromBuffer(name, 260)) == u"explorer.exe") {
        // This handle stays open beyond the loop, since the token is opened through it; it is
        // closed once the name has been read.
        explorer = process;
        break;
      }
      CloseHandle(process);
    }
    if (!explorer) return {};
    std::u16string user;
    TokenHandle token;
    if (OpenProcessToken(explorer, TOKEN_DUPLICATE | TOKEN_IMPERSONATE | TOKEN_QUERY, token.out()) == 1 && token)
      withImpersonation(token.get(), [&] { user = GetCurrentUserName(); });
    CloseHandle(explorer);
    return user;
  } catch (...) {
    return {};
  }
}

std::u16string GetInteractiveUserName() {
  try {
    std::u16string name = GetThreadUserName();
    // The system account names no person, so the session's answer replaces it. If that answer is
    // empty, Explorer is tried next.
    if (name.empty() || ToLowerAscii(name) == u"system") name = GetSessionUserName();
    if (!name.empty()) return name;
    return GetExplorerUserName();
  } catch (...) {
    return {};
  }
}

std::u16string GetSystemFolder() {
  try {
    WCHAR buffer[260] = {};
    if (GetSystemDirectoryW(buffer, 260) == 0) return {};
    return WideFromBuffer(buffer, 260);
  } catch (...) {
    return {};
  }
}

std::u16string GetCommonAppDataFolder() {
  try {
    WCHAR buffer[260] = {};
    // TRUE creates the folder if it does not exist yet.
    if (!SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_COMMON_APPDATA, TRUE)) return {};
    return WideFromBuffer(buffer, 260);
  } catch (...) {
    return {};
  }
}

OsVersion GetOsVersion() {
  OsVersion version;
  try {
    OSVERSIONINFOW info{};
    // The size tells Windows which structure it was given, so it must be set before the call.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return version;
    // Only version 5.0 is asked for its product type; other versions get a fixed 1 in the third
    // field. If a query fails, the default OsVersion is returned.
    if (info.dwMajorVersion == 5 && info.dwMinorVersion == 0) {
      OSVERSIONINFOEXW extended{};
      extended.dwOSVersionInfoSize = sizeof extended;
      if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) return {5, 0, extended.wProductType};
      return version;
    }
    return {info.dwMajorVersion, info.dwMinorVersion, 1};
  } catch (...) {
    return version;
  }
}

std::string GetPlatformName() { return "x64"; }
