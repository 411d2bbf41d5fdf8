/*
 * Keeps a growing run of bytes in a temporary file that Windows deletes when its handle closes.
 * append gathers small pieces in pending_ and writeOut moves them to the file; size_ counts the
 * bytes accepted and written_ those already in the file. read flushes first, so it can reach
 * whatever was appended. create must succeed before the other calls work, clear empties the file
 * for reuse, and remove closes it.
 */
#include "TemporaryStoreFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

namespace {

// A number no other store of this process has used, mixed with random bits
// so that stores of other processes (the same user's other jobs) differ too.
uint64_t uniqueNumber() {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = [] {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device();
  }();
  // The mask leaves 48 bits, the twelve hex digits that the file name has room for.
  return (seed + (counter.fetch_add(1) << 1)) & 0xFFFFFFFFFFFFull;
}

}  // namespace

bool TemporaryStoreFile::create() {
  // Closes a file left from an earlier create, so its handle is not lost.
  remove();
  char folder[MAX_PATH + 1] = {};
  DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder) return false;  // no folder, or one that does not fit
  std::string base(folder, n);
  if (base.back() != '\\' && base.back() != '/') base += '\\';
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[96];
    std::snprintf(name, sizeof name, "%s-%lu-%012llx.tmp", stem_.c_str(), (unsigned long)GetCurrentProcessId(),
                  (unsigned long long)uniqueNumber());
    std::string path = base + name;
    // New only, for this job alone, removed when closed.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // A failed CreateFileA gives INVALID_HANDLE_VALUE, while this class marks "no file" with a
    // null handle, so a failure is not stored.
    if (h != INVALID_HANDLE_VALUE && h != nullptr) {
      handle_ = h;
      path_ = path;
      size_ = written_ = 0;
      return true;
    }
    // A name clash is worth another number; any other error ends the attempts at once.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool TemporaryStoreFile::writeOut(const uint8_t* p, size_t count) {
  LARGE_INTEGER end;
  // read moves the file pointer, so each write first returns to the end of what was written.
  end.QuadPart = LONGLONG(written_);
  if (!SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN)) return false;
  while (count > 0) {
    // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB.
    DWORD piece = DWORD(std::min<size_t>(count, 1u << 30));
    DWORD done = 0;
    if (!WriteFile(handle_, p, piece, &done, nullptr) || done != piece) return false;
    p += piece;
    count -= piece;
    written_ += piece;
  }
  return true;
}

bool TemporaryStoreFile::flush() {
  if (pending_.empty()) return true;
  bool ok = writeOut(pending_.data(), pending_.size());
  pending_.clear();
  return ok;
}

bool TemporaryStoreFile::append(const void* bytes, size_t count) {
  if (!handle_) return false;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  // Small records gather in memory and go to the file a piece at a time.
  if (pending_.size() + count > kPendingLimit && !flush()) return false;
  // pending_ is empty at this point: anything in it plus count would have passed the limit and
  // been flushed. Writing directly therefore keeps the bytes in order.
  if (count >= kPendingLimit) {
    if (!writeOut(p, count)) return false;
  } else {
    pending_.insert(pending_.end(), p, p + count);
  }
  size_ += count;
  return true;
}

bool TemporaryStoreFile::read(uint64_t offset, void* buffer, size_t count) {
  // Subtracting from size_ after the offset check avoids a sum that could overflow.
  if (!handle_ || offset > size_ || count > size_ - offset) return false;
  if (!flush()) return false;
  LARGE_INTEGER at;
  at.QuadPart = LONGLONG(offset);
  if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)) return false;
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    DWORD piece = DWORD(std::min<size_t>(count, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, p, piece, &got, nullptr) || got != piece) return false;
    p += piece;
    count -= piece;
  }
  return true;
}

bool TemporaryStoreFile::clear() {
  if (!handle_) return false;
  pending_.clear();
  LARGE_INTEGER start;
  start.QuadPart = 0;
  // Moving to the start and setting the end there cuts the file to nothing while it stays open.
  if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) return false;
  size_ = written_ = 0;
  return true;
}

void TemporaryStoreFile::remove() {
  if (handle_) {
    // The file was opened without sharing, so it has to be closed before DeleteFileA can work on
    // the path.
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  if (!path_.empty()) {
    DeleteFileA(path_.c_str());  // already gone when it was removed on close
    path_.clear();
  }
  pending_.clear();
  pending_.shrink_to_fit();
  size_ = written_ = 0;
}
