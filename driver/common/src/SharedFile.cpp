/*
 * Performs file operations that exclude each other across threads and processes through a named
 * mutex per path. Each public function takes the FileMutexLock, then calls a helper or Windows
 * directly; without the lock it does nothing to the file. Exceptions stop here and become a plain
 * result such as false or an empty list. Locks nest, as in write(), which creates the folder while
 * holding the file's mutex; the same thread may take one mutex repeatedly.
 */
#include "SharedFile.h"

namespace {

constexpr int kMaxListDepth = 64;
// A write goes to path + kStagingSuffix first and is renamed over the file.
const char16_t kStagingSuffix[] = u".tmp~";

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (valid()) CloseHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  // Marks the handle invalid after closing it, so the destructor does not close it a second time.
  void close() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

bool isFolder(const std::u16string& path) { return PathIsDirectoryW(path.c_str()) != FALSE; }

// folder must end with a backslash, since the search pattern and the child paths are appended
// directly. The folder's mutex stays held while its subfolders are listed. A folder whose mutex is
// not obtained is left out, while the rest of the listing goes on.
void listInto(const std::u16string& folder, WideStringList& out, int depth) {
  FileMutexLock lock(folder);
  if (!lock.held()) return;
  WIN32_FIND_DATAW data{};
  const std::u16string pattern = folder + u"*";
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name = WideFromBuffer(data.cFileName, MAX_PATH);
    // A companion file of a write in progress is not content yet, so it is not listed.
    if (name == u"." || name == u".." || EndsWith(name, kStagingSuffix)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;  // never leave the tree
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The start folder has depth 0, so folders down to depth 64 are listed and deeper ones are
      // skipped.
      if (depth < kMaxListDepth) listInto(folder + name + u"\\", out, depth + 1);
    } else {
      out.push_back(NormalizeSeparators(folder, u'/') + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void createLevels(const std::u16string& folder, const std::vector<AceEntry>* entries) {
  if (isFolder(folder)) return;
  std::u16string prefix;
  for (const auto& part : SplitString(folder, u"\\", true)) {
    prefix += part;
    prefix += u'\\';
    if (isFolder(prefix)) continue;
    PSECURITY_DESCRIPTOR descriptor = entries ? BuildSecurityDescriptor(*entries) : nullptr;
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = TRUE;
    CreateDirectoryW(prefix.c_str(), descriptor ? &attributes : nullptr);
    FreeSecurityDescriptor(descriptor);
  }
}

bool readWhole(const std::u16string& path, ByteVector& bytes) {
  // Share mode 0 makes the open fail while another handle has the file open, and keeps others out
  // during the read.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE) return false;
  ByteVector data(size);
  if (size != 0) {
    DWORD got = 0;
    if (!ReadFile(file.get(), data.data(), size, &got, nullptr) || got != size) return false;
  }
  // Swapped in after a complete read, so bytes keeps its old content on failure. An empty file
  // succeeds with empty bytes.
  bytes.swap(data);
  return true;
}

bool writeWhole(const std::u16string& path, const ByteVector& bytes, uint32_t attributes) {
  // The new content goes to a companion file first and replaces the old
  // file only when every byte is on disk, so a failed write loses nothing.
  // The companion is always a new file: whatever stood under its name (a
  // link planted there included) goes first and is never written through.
  const std::u16string staging = path + kStagingSuffix;
  // The result is ignored, since usually there is nothing to delete. If a file remains, CREATE_NEW
  // below fails.
  DeleteFileW(staging.c_str());
  {
    FileHandle file(CreateFileW(staging.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    bool ok = true;
    if (!bytes.empty()) {
      DWORD written = 0;
      ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
    }
    // The file was opened without sharing, so it has to be closed before it can be deleted or
    // renamed.
    file.close();
    if (!ok) {
      DeleteFileW(staging.c_str());
      return false;
    }
  }
  if (!MoveFileExW(staging.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(staging.c_str());
    return false;
  }
  return true;
}

}  // namespace

namespace SharedFile {

// The result is true whatever happened; write() ignores it and notices a missing folder when its
// own open fails.
bool createDirectories(const std::u16string& folder, const std::vector<AceEntry>* entries) {
  try {
    FileMutexLock lock(folder);
    if (lock.held()) createLevels(folder, entries);
  } catch (...) {
  }
  return true;
}

bool isDirectory(const std::u16string& path) {
  try {
    FileMutexLock lock(path);
    return lock.held() && isFolder(path);
  } catch (...) {
    return false;
  }
}

// An exception empties the result, so a list cut short by one is not returned.
WideStringList list(const std::u16string& folder) {
  WideStringList out;
  try {
    listInto(folder, out, 0);
  } catch (...) {
    out.clear();
  }
  return out;
}

bool read(const std::u16string& path, ByteVector& bytes) {
  try {
    FileMutexLock lock(path);
    return lock.held() && readWhole(path, bytes);
  } catch (...) {
    return false;
  }
}

bool write(const std::u16string& path, const ByteVector& bytes, uint32_t, uint32_t attributes) {
  try {
    FileMutexLock lock(path);
    if (!lock.held()) return false;
    const size_t slash = path.rfind(u'\\');
    // For C:\a\b.txt this creates C:\a if needed. Just backslashes are searched, so a path written
    // with slashes gets no folder made.
    if (slash != std::u16string::npos && slash > 0) createDirectories(path.substr(0, slash));
    return writeWhole(path, bytes, attributes);
  } catch (...) {
    return false;
  }
}

// Also true for a folder. False can mean that the mutex was not obtained, not just that nothing is
// there.
bool exists(const std::u16string& path) {
  try {
    FileMutexLock lock(path);
    return lock.held() && PathFileExistsW(path.c_str()) != FALSE;
  } catch (...) {
    return false;
  }
}

bool remove(const std::u16string& path) {
  try {
    FileMutexLock lock(path);
    return lock.held() && DeleteFileW(path.c_str()) != FALSE;
  } catch (...) {
    return false;
  }
}

bool copy(const std::u16string& source, const std::u16string& target, bool overwrite) {
  try {
    // Both mutexes are taken in name order, so two copies in opposite
    // directions cannot wait on each other.
    const bool sourceFirst = FileMutexName(source) <= FileMutexName(target);
    FileMutexLock first(sourceFirst ? source : target);
    if (!first.held()) return false;
    FileMutexLock second(sourceFirst ? target : source);
    if (!second.held()) return false;
    // The last argument of CopyFileW means fail if the target exists, so overwrite is inverted.
    return CopyFileW(source.c_str(), target.c_str(), overwrite ? FALSE : TRUE) != FALSE;
  } catch (...) {
    return false;
  }
}

// The time is in UTC and cut to whole seconds. It comes from the directory entry, so a file that
// another program holds open without sharing can still be asked. Without the lock the default
// FileDateTime is returned.
FileDateTime getTime(const std::u16string& path) {
  FileDateTime out;
  try {
    FileMutexLock lock(path);
    if (!lock.held()) return out;
    FILETIME written{};  // a missing file reads as the zero file time: 1601-01-01
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      written = data.ftLastWriteTime;
      FindClose(find);
    }
    SYSTEMTIME system{};
    if (FileTimeToSystemTime(&written, &system)) {
      out.year = system.wYear;
      out.month = system.wMonth;
      out.day = system.wDay;
      out.hour = system.wHour;
      out.minute = system.wMinute;
      out.second = system.wSecond;
    }
  } catch (...) {
  }
  return out;
}

// Takes UTC, matching getTime(), and needs an existing file.
bool setTime(const std::u16string& path, const FileDateTime& time) {
  try {
    FileMutexLock lock(path);
    if (!lock.held()) return false;
    FileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    SYSTEMTIME system{};
    system.wYear = time.year;
    system.wMonth = time.month;
    system.wDay = time.day;
    system.wHour = time.hour;
    system.wMinute = time.minute;
    system.wSecond = time.second;
    FILETIME fileTime{};
    // An impossible date such as month 13 fails here, before the file's times are touched.
    if (!SystemTimeToFileTime(&system, &fileTime)) return false;
    // Creation, last access and last write time all receive the same value.
    return SetFileTime(file.get(), &fileTime, &fileTime, &fileTime) != FALSE;
  } catch (...) {
    return false;
  }
}

}  // namespace SharedFile
