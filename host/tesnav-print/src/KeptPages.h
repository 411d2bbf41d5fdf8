// The job's pages parsed once: the pages the description check parses
// beyond those it holds in memory are kept in their compact form, written
// as they lie in memory, in an unlinked temporary file of the job's
// temporary folder, and read back from there for printing (each round of
// "repeat" alike) in place of parsing the description again. The room for
// them is bounded, in bytes and in pages; a page that finds none, or whose
// bytes cannot be written or read back whole, is parsed again from the
// description, as when nothing is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class PageItems;

// The most bytes of pages a job keeps, at most half the free room of the
// temporary folder's file system.
constexpr uint64_t kKeptPageRoom = 1ull << 30;
// The most pages a job keeps: where each lies is held in memory.
constexpr size_t kKeptPageCount = 1u << 20;

class KeptPages {
 public:
  // The file goes to the folder, made with the first page kept.
  explicit KeptPages(std::string folder, uint64_t room = kKeptPageRoom, size_t pages = kKeptPageCount);
  ~KeptPages();
  KeptPages(const KeptPages&) = delete;
  KeptPages& operator=(const KeptPages&) = delete;

  // Makes room for where each of so many pages lies, none kept yet.
  void expect(size_t pages);
  // Keeps the page as page `index`; false when it finds no room or cannot
  // be written (it is then not kept). Pages may be kept from several
  // threads at once, each page once.
  bool keep(size_t index, const PageItems& page);
  // Page `index` as it was kept; false when it was not, or cannot be read
  // back whole. Pages may be read from several threads at once, once the
  // keeping is done.
  bool read(size_t index, PageItems& page) const;
  // The bytes of the pages kept, and how many they are.
  uint64_t used() const;
  size_t kept() const;

 private:
  // Where a kept page lies in the file; size 0 for one not kept.
  struct Place {
    uint64_t at = 0, size = 0;
  };
  // The file, made on the first call; -1 when it cannot be.
  int file();

  const std::string folder_;
  const uint64_t room_;
  const size_t mostPages_;
  mutable std::mutex lock_;
  int fd_ = -1;
  bool fileTried_ = false;
  uint64_t end_ = 0;
  size_t kept_ = 0;
  std::vector<Place> places_;
};
