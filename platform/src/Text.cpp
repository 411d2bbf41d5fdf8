/*
 * Converts and compares text and translates error codes for Win32-style calls. Strings travel as
 * UTF-16 in std::u16string. They enter from ANSI through the thread's code page and leave through
 * one of two buffer-copying helpers, which differ in how they report a buffer that is too small.
 * Case-insensitive comparison works one code unit at a time with a fixed folding table, so it
 * depends on no locale. The functions keep no state between calls.
 */
#include <cerrno>

#include "Internal.h"

namespace tesnav::detail {

size_t wideLength(LPCWSTR s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

// The return value tells success from failure: "abc" needs 4 units, so size 3 returns 4 and writes
// nothing, while size 4 copies and returns 3. A result below size therefore means the text was
// copied.
DWORD copyOrNeed(const std::u16string& value, LPWSTR buffer, DWORD size) {
  if (!buffer || value.size() + 1 > size) return static_cast<DWORD>(value.size() + 1);
  std::copy(value.begin(), value.end(), buffer);
  buffer[value.size()] = 0;
  return static_cast<DWORD>(value.size());
}

// Here size is both input and output and must not be null. On failure it receives the length with
// the terminator; on success countNul decides whether the terminator is counted.
bool copySized(const std::u16string& value, LPWSTR buffer, LPDWORD size, bool countNul, DWORD error) {
  if (!buffer || *size < value.size() + 1) {
    *size = static_cast<DWORD>(value.size() + 1);
    SetLastError(error);
    return false;
  }
  std::copy(value.begin(), value.end(), buffer);
  buffer[value.size()] = 0;
  *size = static_cast<DWORD>(value.size() + (countNul ? 1 : 0));
  return true;
}

std::u16string fromAnsi(LPCSTR s) {
  if (!s || !*s) return {};
  int n = MultiByteToWideChar(CP_THREAD_ACP, 0, s, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, s, -1, &out[0], n);
  // The length -1 made the count include the terminator, which the string must not hold as a
  // character.
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string toAnsi(const std::u16string& s) {
  if (s.empty()) return {};
  // The explicit length means no terminator is counted, so unlike in fromAnsi nothing is trimmed
  // afterwards.
  int n = WideCharToMultiByte(CP_THREAD_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_THREAD_ACP, 0, s.data(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::u16string lowerAscii(std::u16string s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

char16_t foldCase(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  // 0xF7 is the division sign, which sits among the lowercase letters but has no case.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;
  // In these ranges capitals are even and their small letters follow: 0x101 becomes 0x100.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return static_cast<char16_t>(c & ~1u);
  // Here the capitals are odd instead: 0x13A becomes 0x139.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : static_cast<char16_t>(c - 1);
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);
  // Final sigma folds to the same capital as 0x3C3; subtracting 32 would give the unassigned
  // 0x3A2.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3AC && c <= 0x3AF) {
    static const char16_t upper[] = {0x386, 0x388, 0x389, 0x38A};
    return upper[c - 0x3AC];
  }
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  if (c >= 0x460 && c <= 0x4FF && c != 0x482 && !(c >= 0x483 && c <= 0x489)) {
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF))
      return static_cast<char16_t>(c & ~1u);
  }
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
  return c;
}

bool equalNoCase(const std::u16string& a, const std::u16string& b) {
  // Folding maps one unit to one unit, so strings of different lengths can't match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  return true;
}

DWORD win32FromErrno(int error, bool forFolder) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      // ENOENT doesn't say what was missing, so the caller states whether it was looking for a
      // folder.
      return forFolder ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EWOULDBLOCK:
      return ERROR_LOCK_VIOLATION;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

}  // namespace tesnav::detail
