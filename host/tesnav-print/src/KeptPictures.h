// The job's pictures decoded once: the rows the description check decodes
// as it checks a picture's body are kept in an unlinked temporary file of
// the job's temporary folder, outside the process's memory, and mapped a
// strip at a time for each drawing, until the last drawing the description
// has for it lets the file go. The room for them is bounded; a picture
// that finds none, or whose rows cannot be written, is decoded again where
// it is drawn, as when nothing is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "PngBodyCheck.h"

class PngImage;

// The bytes of a row of a 24-bit engine bitmap of the width: three a pixel,
// padded to four.
size_t bitmapRowBytes(uint32_t width);

// The most bytes of decoded rows a job keeps, at most half the free room of
// the temporary folder's file system.
constexpr uint64_t kKeptPictureRoom = 1ull << 30;
// The most pictures a job keeps: each holds a file open, and the job's own
// files (its spool, the driver's) must still open.
constexpr size_t kKeptPictureFiles = 128;

// Rows of a kept picture mapped into memory, for as long as this lives.
class KeptRows {
 public:
  KeptRows(int fd, uint64_t offset, size_t bytes);
  ~KeptRows();
  KeptRows(const KeptRows&) = delete;
  KeptRows& operator=(const KeptRows&) = delete;
  // The first row's bytes; null when the rows could not be mapped.
  uint8_t* rows() const { return rows_; }

 private:
  void* map_ = nullptr;
  size_t mapped_ = 0;
  uint8_t* rows_ = nullptr;
};

// The decoded rows of one picture, blue first, bitmapRowBytes(width) apart.
class KeptPicture {
 public:
  KeptPicture(int fd, uint32_t width, uint32_t height);
  ~KeptPicture();
  KeptPicture(const KeptPicture&) = delete;
  KeptPicture& operator=(const KeptPicture&) = delete;
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  size_t rowBytes() const { return bitmapRowBytes(width_); }
  // Rows first..first + count mapped (rows() null when they cannot be).
  std::unique_ptr<KeptRows> rows(uint32_t first, uint32_t count) const;

 private:
  int fd_;
  uint32_t width_, height_;
};

class KeptPictureWriter;

class KeptPictures {
 public:
  // Files go to the folder; at most `room` bytes of rows (and half the
  // folder's free room) are kept, in at most `files` files.
  explicit KeptPictures(const std::string& folder, uint64_t room = kKeptPictureRoom, size_t files = kKeptPictureFiles);
  ~KeptPictures();
  KeptPictures(const KeptPictures&) = delete;
  KeptPictures& operator=(const KeptPictures&) = delete;

  // What takes the rows of the picture at path (opened in image) as its
  // body is checked, to be kept for that many drawings once the check
  // passes it (KeptPictureWriter::keep); null when the picture is not
  // one the host reads row by row itself, or finds no room.
  std::unique_ptr<KeptPictureWriter> writer(const std::string& path, const PngImage& image, uint64_t drawings);
  // The kept rows of the picture at path for one of its drawings (the
  // last lets them go); null when none are kept.
  std::shared_ptr<const KeptPicture> take(const std::string& path);
  // The bytes of rows kept or being written, and their files.
  uint64_t used() const;
  size_t files() const;

 private:
  friend class KeptPictureWriter;
  struct Entry {
    std::shared_ptr<const KeptPicture> picture;
    uint64_t drawingsLeft = 0;
  };
  bool reserve(uint64_t bytes);
  void release(uint64_t bytes);
  void add(const std::string& path, std::shared_ptr<const KeptPicture> picture, uint64_t drawings);

  const std::string folder_;
  uint64_t room_ = 0;
  const size_t mostFiles_;
  mutable std::mutex lock_;
  uint64_t used_ = 0;
  size_t files_ = 0;
  std::map<std::string, Entry> pictures_;
};

// The rows of one picture written to its file as the check inflates them.
class KeptPictureWriter : public PngDataSink {
 public:
  ~KeptPictureWriter() override;
  KeptPictureWriter(const KeptPictureWriter&) = delete;
  KeptPictureWriter& operator=(const KeptPictureWriter&) = delete;
  bool take(const uint8_t* bytes, size_t n) override;
  // The picture kept once the check passed it, when every row was written;
  // its room given back when not.
  void keep();

 private:
  friend class KeptPictures;
  struct Rows;
  KeptPictureWriter(KeptPictures& owner, std::string path, std::unique_ptr<Rows> rows, uint64_t drawings);
  bool flush();

  KeptPictures& owner_;
  const std::string path_;
  std::unique_ptr<Rows> rows_;
  const uint64_t drawings_;
};
