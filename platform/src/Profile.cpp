/*
 * Implements the Windows private profile (INI) calls over host files. A reader resolves the name
 * to a host path, takes the decoded lines from a snapshot kept until the file changes, and
 * searches them for section and key. A writer goes through editIni, which holds the process's lock
 * and then a lock file shared between processes while it reads, edits the lines and replaces the
 * file whole. Lines are kept as UTF-16 text with comments and blanks in place, and the encoding
 * found on reading is used again on writing. The ANSI read wraps the wide one.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "Internal.h"
#include "spool/FileSnapshot.h"
#include "spool/StoreFile.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

using namespace tesnav::detail;

namespace {

enum class Encoding { Ansi, Utf8, Utf16 };

// The lines carry no line ends: decodeIni strips them and writeIni puts CR LF after each, so a
// file with bare LF ends comes back with CR LF.
struct IniFile {
  Encoding encoding = Encoding::Ansi;
  std::vector<std::u16string> lines;
};

std::u16string trim(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t' || s[b] == u'\r')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r')) --e;
  return s.substr(b, e - b);
}

// A bare file name is one of the Windows folder's.
std::u16string iniName(LPCWSTR fileName) {
  std::u16string name = text(fileName);
  // A separator anywhere or a colon in second place makes it a path, so "C:a.ini" is left alone
  // and "win.ini" gets the folder in front.
  if (name.find_first_of(u"\\/") == std::u16string::npos && !(name.size() > 1 && name[1] == u':')) {
    std::u16string folder(MAX_PATH, u'\0');
    UINT n = GetWindowsDirectoryW(&folder[0], MAX_PATH);
    folder.resize(n);
    name = folder + u"\\" + name;
  }
  return name;
}

std::string iniPath(LPCWSTR fileName) { return hostPath(iniName(fileName)); }

// The byte order mark picks the encoding: FF FE for UTF-16, EF BB BF for UTF-8, and a file with
// neither is read in the ANSI code page. The marks are not part of the content; writeIni puts them
// back.
bool decodeIni(const std::vector<uint8_t>& raw, IniFile& ini) {
  const std::string bytes(raw.begin(), raw.end());
  std::u16string content;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    ini.encoding = Encoding::Utf16;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      content +=
          static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    ini.encoding = Encoding::Utf8;
    content = tesnav::utf16FromUtf8(bytes.substr(3));
  } else {
    ini.encoding = Encoding::Ansi;
    content = fromAnsi(bytes.c_str());
  }
  std::u16string line;
  for (char16_t c : content) {
    if (c == u'\n') {
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      ini.lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // A last line without a line end still counts, while text that ends in a line end adds no empty
  // line: "a\nb" and "a\nb\n" both give two lines.
  if (!line.empty()) ini.lines.push_back(line);
  return true;
}

// Settings are read key by key, each read going through the whole file: the
// decoded file is kept while it is unchanged (for the ANSI code page it was
// decoded with).
tesnav::store::FileSnapshots<IniFile>& iniFiles() {
  static auto* files = new tesnav::store::FileSnapshots<IniFile>;  // outlives every caller
  return *files;
}

bool readIni(const std::string& path, IniFile& ini) {
  return iniFiles().read(path, ini, decodeIni, GetACP()) == tesnav::store::SnapshotRead::Read;
}

// The named file, found with one status: what finds the path also tells
// whether the kept copy is still the file's.
bool readIni(LPCWSTR fileName, IniFile& ini) {
  std::string path;
  struct stat st;
  if (!statHostPath(iniName(fileName), path, st)) return false;
  if (!S_ISREG(st.st_mode)) return readIni(path, ini);
  return iniFiles().read(path, tesnav::fileVersion(st), ini, decodeIni, GetACP()) == tesnav::store::SnapshotRead::Read;
}

// The process's file mode mask, read without changing it (umask(2) would,
// for every thread, for a moment); the usual 022 where it cannot be read.
unsigned processUmask() {
  // The line holds the mask in octal: strtoul skips the blank after "Umask:" and reads 0022 as 18,
  // which is 022.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return unsigned(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777u;
  return 022u;
}

bool writeIni(const std::string& path, const IniFile& ini) {
  std::u16string content;
  for (auto& line : ini.lines) content += line + u"\r\n";
  std::string bytes;
  if (ini.encoding == Encoding::Utf16) {
    bytes = "\xFF\xFE";
    for (char16_t c : content) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  } else if (ini.encoding == Encoding::Utf8) {
    bytes = "\xEF\xBB\xBF" + tesnav::utf8FromUtf16(content);
  } else {
    bytes = toAnsi(content);
  }
  // Written beside and renamed over the file, flushed first, so that a
  // reader never sees half a file and a stopped machine leaves the old or
  // the new one; the file keeps its access, a new one gets what the umask
  // leaves.
  struct stat st {};
  // With the usual mask a new file gets 0666 & ~022 = 0644.
  const unsigned mode = ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0666u & ~processUmask();
  return tesnav::store::writeAtomically(path, std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                        tesnav::store::Keep::Flushed, mode);
}

// A missing ']' is tolerated: the name then runs to the line's end. What follows the ']' is
// ignored, so "[ a ] x" gives "a".
bool sectionHeader(const std::u16string& line, std::u16string& name) {
  std::u16string t = trim(line);
  if (t.empty() || t[0] != u'[') return false;
  size_t close = t.find(u']');
  name = trim(t.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
  return true;
}

bool isComment(const std::u16string& t) { return !t.empty() && t[0] == u';'; }

// Splits "key = value"; a line without '=' is a key with an empty value.
void keyValue(const std::u16string& line, std::u16string& key, std::u16string& value) {
  size_t eq = line.find(u'=');
  if (eq == std::u16string::npos) {
    key = trim(line);
    value.clear();
    return;
  }
  key = trim(line.substr(0, eq));
  value = trim(line.substr(eq + 1));
  // One pair of matching quotes is taken off, so quoted blanks survive the trim; the size check
  // keeps a lone quote from being both ends.
  if (value.size() >= 2 &&
      ((value.front() == u'"' && value.back() == u'"') || (value.front() == u'\'' && value.back() == u'\'')))
    value = value.substr(1, value.size() - 2);
}

// Index range [begin, end) of the section's body lines; begin is the header line.
bool findSection(const IniFile& ini, const std::u16string& section, size_t& header, size_t& end) {
  // The first section of that name wins, and a later one of the same name is not reached. `end` is
  // the next header of whatever name, or the number of lines.
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    std::u16string name;
    if (!sectionHeader(ini.lines[i], name) || !equalNoCase(name, section)) continue;
    header = i;
    end = i + 1;
    std::u16string other;
    while (end < ini.lines.size() && !sectionHeader(ini.lines[end], other)) ++end;
    return true;
  }
  return false;
}

// Copies a single value: truncated to size - 1, returning size - 1 then.
DWORD copyValue(const std::u16string& value, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min<size_t>(value.size(), size - 1);
  std::copy(value.begin(), value.begin() + n, buffer);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Copies a list of NUL-terminated strings with a final NUL; when it does not
// fit, the list is cut (the last string truncated) and size - 2 returned.
DWORD copyList(const std::vector<std::u16string>& items, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // {"a", "bc"} makes 5 units, so 6 are needed and 5 is returned. With size 5, three units are
  // copied ("a", NUL, "b"), two NULs close the list and 3 is returned.
  std::u16string all;
  for (auto& item : items) {
    all += item;
    all += u'\0';
  }
  if (all.size() + 1 <= size) {
    std::copy(all.begin(), all.end(), buffer);
    buffer[all.size()] = 0;
    return static_cast<DWORD>(all.size() == 0 ? 0 : all.size());
  }
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  std::copy(all.begin(), all.begin() + (size - 2), buffer);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

std::mutex& profileLock() {
  static auto* m = new std::mutex;
  return *m;
}

// Serialises writers of one file across processes.
struct FileLock {
  int fd = -1;
  explicit FileLock(const std::string& path) {
    // The path is folded into a 64-bit number, so that a path of any length and with any
    // characters gives a short flat file name. Two paths that met in one number would only wait
    // for each other.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
    char name[40];
    snprintf(name, sizeof name, "/profile-%016llx.lock", static_cast<unsigned long long>(h));
    fd = tesnav::openStoreFile(tesnav::rootSubfolder("mutex") + name, O_RDWR | O_CREAT);
    if (fd >= 0) flock(fd, LOCK_EX);
  }
  ~FileLock() {
    if (fd >= 0) {
      flock(fd, LOCK_UN);
      close(fd);
    }
  }
};

bool folderExists(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  struct stat st;
  return stat(path.substr(0, slash == 0 ? 1 : slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads the file under its locks, lets `edit` change it and writes it back.
template <class Edit>
BOOL editIni(LPCWSTR section, LPCWSTR fileName, Edit edit) {
  if (!section || !fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = iniPath(fileName);
  if (!folderExists(path)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Both locks are held from the read to the rename; otherwise two writers could start from the
  // same content and the later one would undo the earlier one's change. They go in reverse order
  // on return, the file lock first.
  std::lock_guard<std::mutex> lock(profileLock());
  FileLock fileLock(path);
  IniFile ini;
  // The result is not looked at: a name with no file yet still reaches `edit`, and the write
  // creates it.
  readIni(path, ini);
  if (!edit(ini)) return TRUE;  // nothing to change
  if (!writeIni(path, ini)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

extern "C" {

// A null section lists the section names and a null key lists the section's keys, both through
// copyList; otherwise the first matching key's value is copied, or the default when there is none.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned, DWORD size,
                               LPCWSTR fileName) {
  if (!returned || size == 0) return 0;
  IniFile ini;
  bool haveFile = readIni(fileName ? fileName : u"win.ini", ini);
  if (!section) {
    std::vector<std::u16string> names;
    for (auto& line : ini.lines) {
      std::u16string name;
      if (sectionHeader(line, name)) names.push_back(name);
    }
    return copyList(names, returned, size);
  }
  size_t header = 0, end = 0;
  bool haveSection = haveFile && findSection(ini, section, header, end);
  if (!key) {
    std::vector<std::u16string> keys;
    if (haveSection) {
      for (size_t i = header + 1; i < end; ++i) {
        std::u16string t = trim(ini.lines[i]);
        if (t.empty() || isComment(t)) continue;
        std::u16string k, v;
        keyValue(t, k, v);
        keys.push_back(k);
      }
    }
    return copyList(keys, returned, size);
  }
  if (haveSection) {
    for (size_t i = header + 1; i < end; ++i) {
      std::u16string t = trim(ini.lines[i]);
      if (t.empty() || isComment(t)) continue;
      std::u16string k, v;
      keyValue(t, k, v);
      if (equalNoCase(k, key)) return copyValue(v, returned, size);
    }
  }
  // The default loses its trailing blanks, as on Windows.
  std::u16string fallback = text(defaultValue);
  while (!fallback.empty() && fallback.back() == u' ') fallback.pop_back();
  SetLastError(haveFile ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return copyValue(fallback, returned, size);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName) {
  if (!returned || size == 0) return 0;
  std::u16string s = fromAnsi(section), k = fromAnsi(key), d = fromAnsi(defaultValue), f = fromAnsi(fileName);
  // Wider than the caller's buffer, so that the final cut is made on the converted bytes: size 10
  // asks for 22 units and returns at most 9 bytes.
  std::u16string wide(std::max<DWORD>(size, 1) * 2 + 2, u'\0');
  DWORD n = GetPrivateProfileStringW(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr,
                                     defaultValue ? d.c_str() : nullptr, &wide[0], static_cast<DWORD>(wide.size()),
                                     fileName ? f.c_str() : nullptr);
  std::string narrow = toAnsi(wide.substr(0, n));
  size_t m = std::min<size_t>(narrow.size(), size - 1);
  std::copy(narrow.begin(), narrow.begin() + m, returned);
  returned[m] = 0;
  return static_cast<DWORD>(m);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  WCHAR buffer[64];
  // The default passed is a marker character, so that a missing key can be told from a value of 0
  // or from one without digits, which gives 0.
  DWORD n = GetPrivateProfileStringW(section, key, u"\x01", buffer, 64, fileName);
  if (n == 1 && buffer[0] == 1) return static_cast<UINT>(defaultValue);
  std::u16string v(buffer, n);
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) negative = v[i++] == u'-';
  uint32_t value = 0;
  // Hexadecimal after 0x, else decimal, up to the first character that is no digit: "0x1F" gives
  // 31 and "12abc" gives 12.
  if (i + 1 < v.size() && v[i] == u'0' && (v[i + 1] == u'x' || v[i + 1] == u'X')) {
    for (i += 2; i < v.size(); ++i) {
      char16_t c = v[i];
      int d = (c >= u'0' && c <= u'9')   ? c - u'0'
              : (c >= u'a' && c <= u'f') ? c - u'a' + 10
              : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                         : -1;
      if (d < 0) break;
      value = value * 16 + static_cast<uint32_t>(d);
    }
  } else {
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) value = value * 10 + static_cast<uint32_t>(v[i] - u'0');
  }
  // Unsigned arithmetic wraps, so "-5" comes back as 0xFFFFFFFB, the bits of the int -5.
  return negative ? 0u - value : value;
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  if (!section && !key && !value) return TRUE;  // flush request: nothing is cached
  // The lambda returns whether it changed the lines; false keeps editIni from rewriting the file.
  // A null key removes the section with its header, a null value removes the key.
  return editIni(section, fileName, [&](IniFile& ini) {
    size_t header = 0, end = 0;
    bool haveSection = findSection(ini, section, header, end);
    if (!key) {
      if (haveSection) ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + end);
      return haveSection;
    }
    if (!haveSection) {
      if (!value) return false;
      ini.lines.push_back(u"[" + text(section) + u"]");
      header = ini.lines.size() - 1;
      end = ini.lines.size();
    }
    for (size_t i = header + 1; i < end; ++i) {
      std::u16string t = trim(ini.lines[i]);
      if (t.empty() || isComment(t)) continue;
      std::u16string k, v;
      keyValue(t, k, v);
      if (!equalNoCase(k, key)) continue;
      if (value)
        ini.lines[i] = k + u"=" + value;
      else
        ini.lines.erase(ini.lines.begin() + i);
      return true;
    }
    if (!value) return false;
    // After the section's last non-blank line.
    size_t at = end;
    while (at > header + 1 && trim(ini.lines[at - 1]).empty()) --at;
    // With [s], a=1, a blank and [t], `end` is 3 and `at` steps back to 2, so the key lands before
    // the blank that parts the sections.
    ini.lines.insert(ini.lines.begin() + at, text(key) + u"=" + value);
    return true;
  });
}

// Lines come back as they stand but trimmed, quotes included, without blanks and comments; a
// section that is not found gives an empty list.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR returned, DWORD size, LPCWSTR fileName) {
  if (!returned || size == 0) return 0;
  IniFile ini;
  std::vector<std::u16string> lines;
  size_t header = 0, end = 0;
  if (section && readIni(fileName, ini) && findSection(ini, section, header, end)) {
    for (size_t i = header + 1; i < end; ++i) {
      std::u16string t = trim(ini.lines[i]);
      if (t.empty() || isComment(t)) continue;
      lines.push_back(t);
    }
  }
  return copyList(lines, returned, size);
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR returned, DWORD size, LPCWSTR fileName) {
  return GetPrivateProfileStringW(nullptr, nullptr, nullptr, returned, size, fileName);
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName) {
  return editIni(section, fileName, [&](IniFile& ini) {
    size_t header = 0, end = 0;
    std::vector<std::u16string> body;
    // `lines` is a run of NUL-terminated strings closed by an empty one; each step passes one
    // string and its NUL.
    for (const char16_t* p = lines; p && *p; p += wideLength(p) + 1) body.emplace_back(p);
    if (findSection(ini, section, header, end)) {
      // The old body goes whole, its comments too, and the header stays at `header`. Null `lines`
      // then removes the header as well, while an empty list leaves the section there with no
      // lines.
      ini.lines.erase(ini.lines.begin() + header + 1, ini.lines.begin() + end);
      if (!lines)
        ini.lines.erase(ini.lines.begin() + header);
      else
        ini.lines.insert(ini.lines.begin() + header + 1, body.begin(), body.end());
      return true;
    }
    if (!lines) return false;
    ini.lines.push_back(u"[" + text(section) + u"]");
    ini.lines.insert(ini.lines.end(), body.begin(), body.end());
    return true;
  });
}

}  // extern "C"
