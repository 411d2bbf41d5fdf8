/*
 * Answers the Win32 environment and computer-name calls. A variable is looked up in three layers:
 * changes made through these calls, then values computed for the emulated Windows folders and
 * account, then the process environment. Names are folded to one case before they are compared,
 * since Windows ignores case and POSIX does not. Setting a variable writes both the table of
 * changes, which a mutex guards, and the process environment. The ANSI calls convert their text
 * and share the same lookup.
 */
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "Internal.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

// POSIX leaves the declaration of this variable to the program; lookup() walks it.
extern char** environ;

using namespace tesnav::detail;

namespace {

// Gives the form of a name used as a key in changes() and in comparisons. Both sides of a
// comparison have to pass through it.
std::u16string upper(std::u16string s) {
  for (auto& c : s) c = foldCase(c);
  return s;
}

// Guards changes(). Neither object is freed, so both stay usable while the process exits.
std::mutex& envLock() {
  static auto* m = new std::mutex;
  return *m;
}

// Variables changed through SetEnvironmentVariableW (nullopt: removed), by
// upper-case name.
std::map<std::u16string, std::optional<std::u16string>>& changes() {
  static auto* m = new std::map<std::u16string, std::optional<std::u16string>>;
  return *m;
}

std::u16string rootPath(const std::string& relative) { return tesnav::windowsPath(tesnav::rootSubfolder(relative)); }

std::u16string userFolderName() {
  std::u16string user = threadUserName();
  // Separators would split the name into several folders: "CORP\ann" becomes "CORP_ann".
  for (auto& c : user)
    if (c == u'/' || c == u'\\') c = u'_';
  return user.empty() ? u"Default" : user;
}

// Expects the name in upper case and leaves value untouched when it returns false. Values are
// worked out at each call, so the user's folders follow the current result of threadUserName().
bool systemVariable(const std::u16string& name, std::u16string& value) {
  if (name == u"TEMP" || name == u"TMP") {
    value = rootPath("temp");
  } else if (name == u"WINDIR" || name == u"SYSTEMROOT") {
    value = rootPath("Windows");
  } else if (name == u"SYSTEMDRIVE") {
    value = tesnav::windowsPath(tesnav::rootFolder());
  } else if (name == u"PROGRAMDATA" || name == u"ALLUSERSPROFILE") {
    value = rootPath("ProgramData");
  } else if (name == u"PROGRAMFILES") {
    value = rootPath("Program Files");
  } else if (name == u"USERNAME") {
    value = threadUserName();
  } else if (name == u"USERDOMAIN") {
    value = userDomainName();
  } else if (name == u"COMPUTERNAME") {
    value = computerName();
  } else if (name == u"USERPROFILE") {
    value = tesnav::windowsPath(tesnav::rootSubfolder(tesnav::utf8FromUtf16(u"Users/" + userFolderName())));
  } else if (name == u"APPDATA") {
    value = tesnav::windowsPath(
        tesnav::rootSubfolder(tesnav::utf8FromUtf16(u"Users/" + userFolderName() + u"/AppData/Roaming")));
  } else if (name == u"LOCALAPPDATA") {
    value = tesnav::windowsPath(
        tesnav::rootSubfolder(tesnav::utf8FromUtf16(u"Users/" + userFolderName() + u"/AppData/Local")));
  } else if (name == u"OS") {
    value = u"Windows_NT";
  } else if (name == u"PROCESSOR_ARCHITECTURE") {
    value = u"AMD64";
  } else {
    return false;
  }
  return true;
}

bool lookup(const std::u16string& rawName, std::u16string& value) {
  std::u16string name = upper(rawName);
  {
    std::lock_guard<std::mutex> lock(envLock());
    auto it = changes().find(name);
    if (it != changes().end()) {
      // A removed name ends the search here; going on would bring back the built-in or inherited
      // value.
      if (!it->second) return false;
      value = *it->second;
      return true;
    }
  }
  // Built-in values come before the process environment, so a TEMP inherited from the host is
  // hidden by the one under the root folder.
  if (systemVariable(name, value)) return true;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    // If the host holds names that differ in case alone, the first one in the list wins.
    if (upper(tesnav::utf16FromUtf8(entry.substr(0, eq))) == name) {
      value = tesnav::utf16FromUtf8(entry.substr(eq + 1));
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" {

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  std::u16string value;
  if (!name || !lookup(name, value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // Lets a caller that receives no characters tell an empty value from a missing variable by the
  // last error.
  SetLastError(ERROR_SUCCESS);
  return copyOrNeed(value, buffer, size);
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  std::u16string value;
  if (!name || !lookup(fromAnsi(name), value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::string narrow = toAnsi(value);
  // Too small a buffer returns the size with the terminator, success the length without it: "abc"
  // returns 4 for a size of 3, and 3 for a size of 4.
  if (!buffer || narrow.size() + 1 > size) return static_cast<DWORD>(narrow.size() + 1);
  std::copy(narrow.begin(), narrow.end(), buffer);
  buffer[narrow.size()] = 0;
  return static_cast<DWORD>(narrow.size());
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  std::u16string n = text(name);
  // An '=' in the name would move the border between name and value in the process environment.
  if (n.empty() || n.find(u'=') != std::u16string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(envLock());
    // A null value is stored as a removal rather than erased, so that it also hides built-in
    // variables such as TEMP.
    changes()[upper(n)] = value ? std::optional<std::u16string>(value) : std::nullopt;
  }
  // Keep the process environment in step, so that child processes and
  // getenv() see the change.
  std::string narrowName = tesnav::utf8FromUtf16(n);
  if (value)
    setenv(narrowName.c_str(), tesnav::utf8FromUtf16(value).c_str(), 1);
  else
    unsetenv(narrowName.c_str());
  return TRUE;
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  std::u16string n = fromAnsi(name), v = fromAnsi(value);
  // Null has to stay null: a null value removes the variable, while an empty one sets it to empty
  // text.
  return SetEnvironmentVariableW(name ? n.c_str() : nullptr, value ? v.c_str() : nullptr);
}

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  if (!source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string in(source), out;
  for (size_t i = 0; i < in.size();) {
    if (in[i] == u'%') {
      size_t close = in.find(u'%', i + 1);
      // "%%" encloses no name, so its first '%' is copied as it stands.
      if (close != std::u16string::npos && close > i + 1) {
        std::u16string value;
        if (lookup(in.substr(i + 1, close - i - 1), value)) {
          out += value;
          i = close + 1;
          continue;
        }
        // Unknown: kept, and the closing '%' may open the next name.
        out += in.substr(i, close - i);
        // In "100% %OS%" the name " " is unknown, so "% " is kept and the second '%' opens "OS",
        // giving "100% Windows_NT".
        i = close;
        continue;
      }
    }
    out += in[i++];
  }
  DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (destination && size >= needed) {
    std::copy(out.begin(), out.end(), destination);
    destination[out.size()] = 0;
  } else if (destination && size > 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
  }
  // Counts the terminator whether or not the text was copied, so a result above size tells the
  // caller to try again with more room.
  return needed;
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return copySized(computerName(), buffer, size, false, ERROR_BUFFER_OVERFLOW) ? TRUE : FALSE;
}

BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT format, LPWSTR buffer, LPDWORD size) {
  if (format == ComputerNameDnsDomain || format == ComputerNamePhysicalDnsDomain) {
    if (!size) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The domain is reported as empty, which still takes one character for the terminator.
    if (!buffer || *size < 1) {
      *size = 1;
      SetLastError(ERROR_MORE_DATA);
      return FALSE;
    }
    buffer[0] = 0;
    *size = 0;
    return TRUE;
  }
  BOOL ok = GetComputerNameW(buffer, size);
  // The extended call reports a short buffer with a different code from the plain one.
  if (!ok && GetLastError() == ERROR_BUFFER_OVERFLOW) SetLastError(ERROR_MORE_DATA);
  return ok;
}

}  // extern "C"
