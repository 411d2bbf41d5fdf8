/*
 * Answers the Windows calls for known folders with directories kept below this platform's root
 * folder. Each entry point names its folder by a root-relative path with forward slashes, has
 * folder() turn that into a Windows path, and copies the text out under the size convention of its
 * own API. Per-user folders pass through userFolder, with the name taken from a token or from the
 * calling thread's user.
 */
#include <filesystem>

#include "Internal.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

using namespace tesnav::detail;

namespace {

std::u16string folder(const std::string& relative) { return tesnav::windowsPath(tesnav::rootSubfolder(relative)); }

// An empty user name becomes "Default". Separators in the name turn into underscores so that it
// stays one path component: user "a/b" with "Documents" gives "Users/a_b/Documents".
std::string userFolder(const std::u16string& user, const std::string& relative) {
  std::string name = tesnav::utf8FromUtf16(user.empty() ? u"Default" : user);
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  return "Users/" + name + (relative.empty() ? "" : "/" + relative);
}

UINT copyFolder(const std::u16string& value, LPWSTR buffer, UINT size) {
  return static_cast<UINT>(copyOrNeed(value, buffer, size));
}

// The folders of the token's user (no token: the calling thread's user).
bool folderFor(int csidl, HANDLE token, std::u16string& path) {
  std::u16string user = token ? tokenUserName(token) : threadUserName();
  // tokenUserName gives an empty name for a handle that is no token, so such a handle falls back
  // to the thread's user instead of failing.
  if (user.empty()) user = threadUserName();
  // Flag bits such as CSIDL_FLAG_CREATE share the integer with the folder number and must be
  // masked off, or no case would match.
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_COMMON_APPDATA:
      path = folder("ProgramData");
      return true;
    case CSIDL_COMMON_DOCUMENTS:
      path = folder("Users/Public/Documents");
      return true;
    case CSIDL_WINDOWS:
      path = folder("Windows");
      return true;
    case CSIDL_SYSTEM:
    case CSIDL_SYSTEMX86:
      path = folder("Windows/System32");
      return true;
    case CSIDL_FONTS:
      path = folder("Windows/Fonts");
      return true;
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86:
      path = folder("Program Files");
      return true;
    case CSIDL_PROFILE:
      path = folder(userFolder(user, ""));
      return true;
    case CSIDL_APPDATA:
      path = folder(userFolder(user, "AppData/Roaming"));
      return true;
    case CSIDL_LOCAL_APPDATA:
      path = folder(userFolder(user, "AppData/Local"));
      return true;
    case CSIDL_PERSONAL:
      path = folder(userFolder(user, "Documents"));
      return true;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      path = folder(userFolder(user, "Desktop"));
      return true;
    case CSIDL_FAVORITES:
      path = folder(userFolder(user, "Favorites"));
      return true;
    case CSIDL_PROGRAMS:
      path = folder(userFolder(user, "AppData/Roaming/Microsoft/Windows/Start Menu/Programs"));
      return true;
    case CSIDL_STARTUP:
      path = folder(userFolder(user, "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup"));
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  return copyOrNeed(folder("temp") + u"\\", buffer, bufferLength);
}

// Success returns the length without the terminator; a null or short buffer returns the size
// needed with it. For 12 characters, a buffer of 12 returns 13 and stays untouched, and one of 13
// returns 12.
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
  std::string narrow = toAnsi(folder("temp") + u"\\");
  if (!buffer || narrow.size() + 1 > bufferLength) return static_cast<DWORD>(narrow.size() + 1);
  std::copy(narrow.begin(), narrow.end(), buffer);
  buffer[narrow.size()] = 0;
  return static_cast<DWORD>(narrow.size());
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return copyFolder(folder("Windows"), buffer, size); }
UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size) { return copyFolder(folder("Windows"), buffer, size); }
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) { return copyFolder(folder("Windows/System32"), buffer, size); }

UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size) { return copyFolder(folder("Windows/SysWOW64"), buffer, size); }

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE token, DWORD, LPWSTR path) {
  std::u16string value;
  if (!path || !folderFor(csidl, token, value)) return E_INVALIDARG;
  // The caller passes no size: its buffer is taken to hold MAX_PATH characters, terminator
  // included, so a path of exactly MAX_PATH is already too long.
  if (value.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::copy(value.begin(), value.end(), path);
  path[value.size()] = 0;
  return S_OK;
}

// The null token makes folderFor use the calling thread's user, impersonated or not.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create) {
  return SUCCEEDED(SHGetFolderPathW(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path)) ? TRUE : FALSE;
}

BOOL GetUserProfileDirectoryW(HANDLE token, LPWSTR profileDir, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string user = tokenUserName(token);
  return copySized(folder(userFolder(user.empty() ? threadUserName() : user, "")), profileDir, size, true,
                   ERROR_INSUFFICIENT_BUFFER)
             ? TRUE
             : FALSE;
}

}  // extern "C"
