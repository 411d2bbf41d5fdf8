#include "PageStoreFile.h"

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
  return (seed + (counter.fetch_add(1) << 1)) & 0xFFFFFFFFFFFFull;
}

}  // namespace

bool PageStoreFile::create() {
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
    if (h != INVALID_HANDLE_VALUE && h != nullptr) {
      handle_ = h;
      path_ = path;
      size_ = written_ = 0;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool PageStoreFile::writeOut(const uint8_t* p, size_t count) {
  LARGE_INTEGER end;
  end.QuadPart = LONGLONG(written_);
  if (!SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN)) return false;
  while (count > 0) {
    DWORD piece = DWORD(std::min<size_t>(count, 1u << 30));
    DWORD done = 0;
    if (!WriteFile(handle_, p, piece, &done, nullptr) || done != piece) return false;
    p += piece;
    count -= piece;
    written_ += piece;
  }
  return true;
}

bool PageStoreFile::flush() {
  if (pending_.empty()) return true;
  bool ok = writeOut(pending_.data(), pending_.size());
  pending_.clear();
  return ok;
}

bool PageStoreFile::append(const void* bytes, size_t count) {
  if (!handle_) return false;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  // Small records gather in memory and go to the file a piece at a time.
  if (pending_.size() + count > kPendingLimit && !flush()) return false;
  if (count >= kPendingLimit) {
    if (!writeOut(p, count)) return false;
  } else {
    pending_.insert(pending_.end(), p, p + count);
  }
  size_ += count;
  return true;
}

bool PageStoreFile::read(uint64_t offset, void* buffer, size_t count) {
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

bool PageStoreFile::play(uint64_t offset, uint64_t size, const std::function<bool(const uint8_t*, uint32_t)>& draw) {
  constexpr uint64_t kPiece = 1u << 20;
  if (size == 0) return true;
  if (offset > size_ || size > size_ - offset) return false;  // lengths read back are never trusted
  std::vector<uint8_t> buffer;
  uint64_t pos = 0;
  while (pos < size) {
    const uint64_t left = size - pos;
    const size_t chunk = size_t(std::min(kPiece, left));
    buffer.resize(chunk);
    if (!read(offset + pos, buffer.data(), chunk)) return false;
    size_t used = 0;
    uint32_t length = 0;
    bool bad = false;  // a record that does not fit: the whole ones before it are drawn
    while (chunk - used >= 8) {
      const uint8_t* h = buffer.data() + used;
      length = uint32_t(h[4]) | (uint32_t(h[5]) << 8) | (uint32_t(h[6]) << 16) | (uint32_t(h[7]) << 24);
      if (length < 8 || length > left - used) {
        bad = true;
        break;
      }
      if (length > chunk - used) break;
      used += length;
    }
    if (used == 0) {
      if (bad || chunk < 8) return false;  // a damaged or truncated record
      buffer.resize(length);               // one record longer than a piece
      if (!read(offset + pos, buffer.data(), length)) return false;
      used = length;
    }
    if (!draw(buffer.data(), uint32_t(used)) || bad) return false;
    pos += used;
  }
  return true;
}

void PageStoreFile::remove() {
  if (handle_) {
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

bool openPageAndFontFiles(PageStoreFile& pages, PageStoreFile& fonts) {
  if (!pages.isOpen() && !pages.create()) return false;
  if (fonts.isOpen() || fonts.create()) return true;
  pages.remove();
  return false;
}

bool storeSplitRecords(const uint8_t* records, uint32_t size, PageStoreFile& pages, uint64_t& pageBytes,
                       PageStoreFile& fonts, uint64_t& fontBytes) {
  return forEachRecord(records, size, [&](uint16_t code, const uint8_t* record, uint32_t length) {
    const bool font = isFontRecord(code);
    if (!(font ? fonts : pages).append(record, length)) return false;  // "UTL_WriteFile failed"
    (font ? fontBytes : pageBytes) += length;
    return true;
  });
}
