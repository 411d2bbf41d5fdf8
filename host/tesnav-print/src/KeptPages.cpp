#include "KeptPages.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>

#include "KeptFile.h"
#include "PageItems.h"

namespace {

// A kept page: the lengths of the page's arrays, then the bytes of each.
using Lengths = uint64_t[PageItems::kArrays];

// The bytes of the parts, all of them moved at the offset by `move`
// (preadv, pwritev); false when fewer were.
template <typename Move>
bool moveAll(Move move, int fd, const std::vector<iovec>& parts, uint64_t offset, uint64_t bytes) {
  ssize_t done;
  do done = move(fd, parts.data(), int(parts.size()), off_t(offset));
  while (done < 0 && errno == EINTR);
  return done >= 0 && uint64_t(done) == bytes;
}

template <typename Array>
void addPart(std::vector<iovec>& parts, Array& array) {
  using Element = typename Array::value_type;
  // A page is kept as its arrays' bytes: their elements must be plain data.
  static_assert(std::is_trivially_copyable_v<Element>, "a kept array holds plain data");
  if (!array.empty())
    parts.push_back(iovec{const_cast<Element*>(array.data()), array.size() * sizeof(Element)});
}

}  // namespace

KeptPages::KeptPages(std::string folder, uint64_t room, size_t pages)
    : folder_(std::move(folder)), room_(keptRoom(folder_, room)), mostPages_(pages) {}

KeptPages::~KeptPages() {
  if (fd_ >= 0) ::close(fd_);
}

void KeptPages::expect(size_t pages) {
  std::lock_guard<std::mutex> guard(lock_);
  places_.assign(pages, Place{});
}

int KeptPages::file() {
  if (!fileTried_) fd_ = unlinkedFile(folder_, "kept-pages");
  fileTried_ = true;
  return fd_;
}

bool KeptPages::keep(size_t index, const PageItems& page) {
  Lengths lengths;
  std::vector<iovec> parts{iovec{lengths, sizeof lengths}};
  size_t k = 0;
  uint64_t size = sizeof lengths;
  page.eachArray([&](const auto& array) {
    lengths[k++] = array.size();
    size += array.size() * sizeof(array[0]);
    addPart(parts, array);
  });
  uint64_t at = 0;
  int fd = -1;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (index >= places_.size() || kept_ >= mostPages_ || size > room_ - end_ || (fd = file()) < 0) return false;
    // The room is taken whether or not the writing succeeds.
    at = end_;
    end_ += size;
    ++kept_;
  }
  const bool written = moveAll(::pwritev, fd, parts, at, size);
  std::lock_guard<std::mutex> guard(lock_);
  if (written)
    places_[index] = Place{at, size};
  else
    --kept_;
  return written;
}

bool KeptPages::read(size_t index, PageItems& page) const {
  Place place;
  int fd = -1;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (index >= places_.size()) return false;
    place = places_[index];
    fd = fd_;
  }
  Lengths lengths;
  if (place.size < sizeof lengths ||
      !moveAll(::preadv, fd, {iovec{lengths, sizeof lengths}}, place.at, sizeof lengths))
    return false;
  // The lengths must add up to the page's bytes before any array is sized
  // by them.
  uint64_t size = sizeof lengths;
  size_t k = 0;
  bool fits = true;
  page.eachArray([&](const auto& array) {
    const uint64_t n = lengths[k++];
    fits = fits && n <= place.size / sizeof(array[0]);
    if (fits) size += n * sizeof(array[0]);
  });
  if (!fits || size != place.size) return false;
  std::vector<iovec> parts;
  k = 0;
  page.eachArray([&](auto& array) {
    array.resize(size_t(lengths[k++]));
    addPart(parts, array);
  });
  if (parts.empty() || moveAll(::preadv, fd, parts, place.at + sizeof lengths, size - sizeof lengths)) return true;
  page.clear();
  return false;
}

uint64_t KeptPages::used() const {
  std::lock_guard<std::mutex> guard(lock_);
  return end_;
}

size_t KeptPages::kept() const {
  std::lock_guard<std::mutex> guard(lock_);
  return kept_;
}
