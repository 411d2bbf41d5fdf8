// A PNG file of a page description, read as rows of blue, green and red
// bytes, whole or a band of rows at a time. The header is read first and the
// picture's size checked against the memory budget, so that a small file
// claiming a huge picture costs nothing before it is refused.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PngStream.h"

class PngDataSink;
class PngRows;

// The most bytes a decoded picture may take: three a pixel, four for a
// picture with transparency, which is decoded with its alpha.
constexpr uint64_t kImageBudget = 256ull << 20;

class PngImage {
 public:
  PngImage();
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  ~PngImage();

  // Reads the file and its header; false with the reason.
  bool open(const std::string& path, std::string& why);
  // The same for the bytes of a file.
  bool openBytes(std::vector<uint8_t> bytes, std::string& why);
  // Checks the body of the picture opened (its chunks and compressed
  // data, PngBodyCheck.h) without decoding it; false with the reason. The
  // picture is to be decoded from a fresh open after it. The inflated
  // picture data goes to the sink as well, when there is one.
  bool checkBody(std::string& why, PngDataSink* sink = nullptr);
  uint32_t width() const { return image_.width; }
  uint32_t height() const { return image_.height; }
  // Decodes the picture into rows of stride bytes (at least 3 x width);
  // false with the reason.
  bool decode(void* rows, ptrdiff_t stride, std::string& why);
  // Decodes the next count rows (from the top) into rows of stride bytes,
  // the same pixels decode gives, so that a picture can be drawn a band at
  // a time without being held whole; false with the reason. A picture whose
  // rows cannot come one by one (interlaced, with transparency or with
  // 16-bit samples) is decoded whole at the first call and handed out from
  // there. Not to be mixed with decode.
  bool decodeRows(void* rows, ptrdiff_t stride, uint32_t count, std::string& why);
  // Rows decodeRows has given so far.
  uint32_t rowsDecoded() const { return next_; }

 private:
  struct RowReader;
  bool begin(std::string& why);
  bool startRows(std::string& why);
  bool restart(std::string& why);
  bool startPlain();
  PngBytes source();
  void release();

  png_image image_;
  FILE* file_ = nullptr;  // read as the picture is decoded
  std::vector<uint8_t> bytes_;
  size_t bytesAt_ = 0;  // where source() reads bytes_ on
  bool begun_ = false;
  // Rows read one by one (plain pictures by a reader of their own), or the
  // whole picture they are taken from.
  std::unique_ptr<PngRows> plain_;
  bool plainTried_ = false;
  std::unique_ptr<RowReader> reader_;
  std::vector<uint8_t> whole_;
  bool rowsStarted_ = false;
  uint32_t next_ = 0;
};
