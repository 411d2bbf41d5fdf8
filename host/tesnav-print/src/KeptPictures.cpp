#include "KeptPictures.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "KeptFile.h"
#include "PageBuffer.h"
#include "PngImage.h"
#include "PngRows.h"

namespace {

// Rows are written about this many bytes at a time.
constexpr size_t kWriteBytes = 1 << 16;

}  // namespace

size_t bitmapRowBytes(uint32_t width) { return (size_t(width) * 3 + 3) & ~size_t(3); }

KeptRows::KeptRows(int fd, uint64_t offset, size_t bytes) {
  // A mapping starts on a page; the rows lie where the offset falls in it.
  const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
  const uint64_t start = offset / page * page;
  mapped_ = size_t(offset - start) + bytes;
  // A private mapping: whatever writes to the rows writes to a copy of its
  // own.
  void* map = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, off_t(start));
  if (map == MAP_FAILED) return;
  map_ = map;
  rows_ = static_cast<uint8_t*>(map) + (offset - start);
  // The driver reads every row: the pages are mapped in one go rather than
  // fault by fault (a kernel without this maps them as they are touched).
  ::madvise(map, mapped_, MADV_POPULATE_READ);
}

KeptRows::~KeptRows() {
  if (map_) ::munmap(map_, mapped_);
}

KeptPicture::KeptPicture(int fd, uint32_t width, uint32_t height) : fd_(fd), width_(width), height_(height) {}

KeptPicture::~KeptPicture() {
  // Closing the file lets go of its pages, some milliseconds for a
  // photograph, which the drawing after the last need not wait for.
  const int fd = fd_;
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

std::unique_ptr<KeptRows> KeptPicture::rows(uint32_t first, uint32_t count) const {
  return std::make_unique<KeptRows>(fd_, uint64_t(first) * rowBytes(), size_t(count) * rowBytes());
}

KeptPictures::KeptPictures(const std::string& folder, uint64_t room, size_t files)
    : folder_(folder), room_(keptRoom(folder, room)), mostFiles_(files) {}

KeptPictures::~KeptPictures() = default;

bool KeptPictures::reserve(uint64_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  if (bytes > room_ - used_ || files_ >= mostFiles_) return false;
  used_ += bytes;
  ++files_;
  return true;
}

void KeptPictures::release(uint64_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  used_ -= std::min(used_, bytes);
  files_ -= std::min<size_t>(files_, 1);
}

uint64_t KeptPictures::used() const {
  std::lock_guard<std::mutex> guard(lock_);
  return used_;
}

size_t KeptPictures::files() const {
  std::lock_guard<std::mutex> guard(lock_);
  return files_;
}

void KeptPictures::add(const std::string& path, std::shared_ptr<const KeptPicture> picture, uint64_t drawings) {
  std::lock_guard<std::mutex> guard(lock_);
  pictures_[path] = Entry{std::move(picture), drawings};
}

std::shared_ptr<const KeptPicture> KeptPictures::take(const std::string& path) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = pictures_.find(path);
  if (found == pictures_.end()) return nullptr;
  std::shared_ptr<const KeptPicture> picture = found->second.picture;
  // After its last drawing the file goes with the drawing that holds it.
  if (--found->second.drawingsLeft == 0) pictures_.erase(found);
  return picture;
}

// The rows on their way to the file: the inflated bytes gathered into
// whole rows, unfiltered, then written a run of rows at a time.
struct KeptPictureWriter::Rows {
  PngRows format;
  int fd = -1;
  uint32_t width = 0, height = 0;
  uint32_t run = 0;  // rows written together
  // On pages of their own, as the check's other buffers (PageBuffer.h).
  std::unique_ptr<PageBuffer> filtered, out;
  size_t gathered = 0;  // bytes of filtered
  uint32_t written = 0;
  uint64_t reserved = 0;
  bool failed = false;

  ~Rows() {
    if (fd >= 0) ::close(fd);
  }
};

std::unique_ptr<KeptPictureWriter> KeptPictures::writer(const std::string& path, const PngImage& image,
                                                        uint64_t drawings) {
  if (drawings == 0) return nullptr;
  auto rows = std::make_unique<KeptPictureWriter::Rows>();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  const bool plain = rows->format.start([file](uint8_t* to, size_t n) { return std::fread(to, 1, n, file); }, false);
  std::fclose(file);
  if (!plain || rows->format.width() != image.width() || rows->format.height() != image.height()) return nullptr;
  rows->width = image.width();
  rows->height = image.height();
  rows->reserved = uint64_t(rows->height) * bitmapRowBytes(rows->width);
  if (!reserve(rows->reserved)) return nullptr;
  rows->fd = unlinkedFile(folder_, "kept-picture");
  if (rows->fd < 0) {
    release(rows->reserved);
    return nullptr;
  }
  const size_t rowBytes = bitmapRowBytes(rows->width);
  rows->run = uint32_t(std::max<size_t>(1, kWriteBytes / rowBytes));
  rows->filtered = std::make_unique<PageBuffer>(rows->run * rows->format.filteredRowBytes());
  // The rows' padding stays zero, as in a fresh bitmap.
  rows->out = std::make_unique<PageBuffer>(rows->run * rowBytes);
  return std::unique_ptr<KeptPictureWriter>(new KeptPictureWriter(*this, path, std::move(rows), drawings));
}

KeptPictureWriter::KeptPictureWriter(KeptPictures& owner, std::string path, std::unique_ptr<Rows> rows,
                                     uint64_t drawings)
    : owner_(owner), path_(std::move(path)), rows_(std::move(rows)), drawings_(drawings) {}

KeptPictureWriter::~KeptPictureWriter() {
  if (rows_) owner_.release(rows_->reserved);
}

bool KeptPictureWriter::flush() {
  Rows& r = *rows_;
  const size_t filteredRow = r.format.filteredRowBytes();
  const uint32_t count = uint32_t(r.gathered / filteredRow);
  const size_t rowBytes = bitmapRowBytes(r.width);
  if (!r.format.unfilterRows(r.filtered->data(), count, r.out->data(), ptrdiff_t(rowBytes)) ||
      !writeAll(r.fd, r.out->data(), count * rowBytes, uint64_t(r.written) * rowBytes)) {
    r.failed = true;
    return false;
  }
  r.written += count;
  r.gathered = 0;
  return true;
}

bool KeptPictureWriter::take(const uint8_t* bytes, size_t n) {
  Rows& r = *rows_;
  if (r.failed) return false;
  while (n > 0) {
    const size_t k = std::min(n, r.filtered->size() - r.gathered);
    std::memcpy(r.filtered->data() + r.gathered, bytes, k);
    r.gathered += k, bytes += k, n -= k;
    // A full run, or the picture's last rows.
    const size_t left = size_t(r.height - r.written) * r.format.filteredRowBytes();
    if ((r.gathered == r.filtered->size() || r.gathered >= left) && !flush()) return false;
    if (r.written == r.height) return n == 0;
  }
  return true;
}

void KeptPictureWriter::keep() {
  if (!rows_ || rows_->failed || rows_->written != rows_->height) return;
  auto picture = std::make_shared<const KeptPicture>(rows_->fd, rows_->width, rows_->height);
  // The file is the picture's now; its room stays taken.
  rows_->fd = -1;
  rows_.reset();
  owner_.add(path_, std::move(picture), drawings_);
}
