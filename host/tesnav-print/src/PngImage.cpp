#include "PngImage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "PngBodyCheck.h"
#include "PngRows.h"
#include "RedBlueSwap.h"

// The rows of a picture read one by one with the transforms the whole
// decoding applies to a picture of at most 8-bit samples without
// transparency: palettes and small samples expanded, gray made colour, the
// default sRGB gamma, blue first.
struct PngImage::RowReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const std::vector<uint8_t>* bytes = nullptr;  // the file's bytes when no file is read
  size_t offset = 0;
  bool byRows = false;  // the picture's rows can come one by one
  char message[160] = "";

  RowReader() = default;
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;
  ~RowReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }

  // Reads the header and sets the transforms; false with the message.
  bool start(FILE* file, const std::vector<uint8_t>& data, uint32_t width) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &RowReader::error, &RowReader::warning);
    if (png) info = png_create_info_struct(png);
    if (!png || !info) {
      std::snprintf(message, sizeof message, "no memory for the reader");
      return false;
    }
    if (setjmp(png_jmpbuf(png))) return false;
    return setUp(file, data, width);
  }
  // The next count rows; false with the message.
  bool read(uint8_t* rows, ptrdiff_t stride, uint32_t count) {
    if (setjmp(png_jmpbuf(png))) return false;
    readRows(rows, stride, count);
    return true;
  }

 private:
  bool setUp(FILE* file, const std::vector<uint8_t>& data, uint32_t width) {
    // The chunks' checksums guard the compressed bytes; the stream's own
    // sum over the decoded bytes is not worked out again.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_benign_errors(png, 1);
    if (file) {
      png_init_io(png, file);
    } else {
      bytes = &data;
      png_set_read_fn(png, this, &RowReader::readBytes);
    }
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    byRows = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && png_get_bit_depth(png, info) <= 8 &&
             (type & PNG_COLOR_MASK_ALPHA) == 0 && png_get_valid(png, info, PNG_INFO_tRNS) == 0;
    if (!byRows) return true;
    png_set_expand(png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    // Blue goes first after each row (faster than the reader's own swap).
    png_read_update_info(png, info);
    byRows = png_get_rowbytes(png, info) == size_t(width) * 3;
    return true;
  }
  void readRows(uint8_t* rows, ptrdiff_t stride, uint32_t count) {
    const uint32_t width = png_get_image_width(png, info);
    for (uint32_t r = 0; r < count; ++r) {
      uint8_t* row = rows + ptrdiff_t(r) * stride;
      png_read_row(png, row, nullptr);
      swapRedAndBlue(row, width);
    }
  }
  static void error(png_structp png, png_const_charp text) {
    auto* reader = static_cast<RowReader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", text);
    png_longjmp(png, 1);
  }
  static void warning(png_structp, png_const_charp) {}
  static void readBytes(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<RowReader*>(png_get_io_ptr(png));
    if (reader->bytes->size() - reader->offset < count) png_error(png, "the file ends early");
    std::memcpy(out, reader->bytes->data() + reader->offset, count);
    reader->offset += count;
  }
};

PngImage::PngImage() { std::memset(&image_, 0, sizeof image_); }

PngImage::~PngImage() { release(); }

void PngImage::release() {
  if (begun_) png_image_free(&image_);
  begun_ = false;
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool PngImage::open(const std::string& path, std::string& why) {
  // A file of known size is read as it is decoded, so that its bytes are
  // never held beside the picture.
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    struct stat st;
    if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
      if (uint64_t(st.st_size) > kImageBudget) {
        std::fclose(file);
        why = "the file is larger than the memory budget of " + std::to_string(kImageBudget >> 20) + " MiB";
        return false;
      }
      release();
      file_ = file;
      if (st.st_size == 0) {
        why = "the file is empty";
        release();
        return false;
      }
      return begin(why);
    }
    std::fclose(file);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  // Read in pieces up to the budget: the file may be anything, a device
  // without an end among them.
  std::vector<uint8_t> bytes;
  char piece[65536];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    bytes.insert(bytes.end(), piece, piece + in.gcount());
    if (bytes.size() > kImageBudget) {
      why = "the file is larger than the memory budget of " + std::to_string(kImageBudget >> 20) + " MiB";
      return false;
    }
  }
  if (in.bad()) {
    why = std::strerror(errno);
    return false;
  }
  return openBytes(std::move(bytes), why);
}

bool PngImage::openBytes(std::vector<uint8_t> bytes, std::string& why) {
  release();
  bytes_ = std::move(bytes);
  return begin(why);
}

bool PngImage::begin(std::string& why) {
  plain_.reset();
  plainTried_ = false;
  reader_.reset();
  whole_.clear();
  rowsStarted_ = false;
  next_ = 0;
  std::memset(&image_, 0, sizeof image_);
  image_.version = PNG_IMAGE_VERSION;
  if (!file_ && bytes_.empty()) {
    why = "the file is empty";
    return false;
  }
  begun_ = true;
  const bool read = file_ ? png_image_begin_read_from_stdio(&image_, file_) != 0
                          : png_image_begin_read_from_memory(&image_, bytes_.data(), bytes_.size()) != 0;
  if (!read) {
    why = std::string("not a PNG picture: ") + image_.message;
    release();
    return false;
  }
  const uint64_t perPixel = (image_.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
  image_.format = PNG_FORMAT_BGR;
  const uint64_t bytes = uint64_t(image_.width) * image_.height * perPixel;
  if (image_.width == 0 || image_.height == 0 || bytes > kImageBudget) {
    why = "a picture of " + std::to_string(image_.width) + " x " + std::to_string(image_.height) +
          " pixels is beyond the memory budget of " + std::to_string(kImageBudget >> 20) + " MiB";
    release();
    return false;
  }
  return true;
}

bool PngImage::decode(void* rows, ptrdiff_t stride, std::string& why) {
  if (!begun_) {
    why = "the picture is not open";
    return false;
  }
  if (stride < ptrdiff_t(image_.width) * 3 || stride > INT32_MAX) {
    why = "rows too short for the picture";
    return false;
  }
  if (startPlain()) return decodeRows(rows, stride, image_.height, why);
  const bool ok = png_image_finish_read(&image_, nullptr, rows, png_int_32(stride), nullptr) != 0;
  if (!ok) why = std::string("the picture cannot be decoded: ") + image_.message;
  // The simplified reader frees its state when it finishes, failed or not.
  begun_ = false;
  release();
  return ok;
}

bool PngImage::decodeRows(void* rows, ptrdiff_t stride, uint32_t count, std::string& why) {
  if (!rowsStarted_) {
    if (!begun_) {
      why = "the picture is not open";
      return false;
    }
    if (!startPlain() && !startRows(why)) return false;
  }
  if (!plain_ && !reader_ && whole_.empty()) {
    why = "the picture is not open";
    return false;
  }
  const size_t rowBytes = size_t(image_.width) * 3;
  if (stride < ptrdiff_t(rowBytes)) {
    why = "rows too short for the picture";
    return false;
  }
  if (count > image_.height - next_) {
    why = "rows beyond the picture's last";
    return false;
  }
  auto* out = static_cast<uint8_t*>(rows);
  std::string reason;
  if (plain_) {
    if (!plain_->read(out, stride, count, reason)) {
      why = "the picture cannot be decoded: " + reason;
      plain_.reset();
      release();
      return false;
    }
  } else if (reader_) {
    if (!reader_->read(out, stride, count)) {
      why = std::string("the picture cannot be decoded: ") + reader_->message;
      reader_.reset();
      release();
      return false;
    }
  } else {
    for (uint32_t r = 0; r < count; ++r)
      std::memcpy(out + ptrdiff_t(r) * stride, whole_.data() + (size_t(next_) + r) * rowBytes, rowBytes);
  }
  next_ += count;
  if (next_ == image_.height) {
    plain_.reset();
    reader_.reset();
    whole_ = std::vector<uint8_t>();
    release();
  }
  return true;
}

PngBytes PngImage::source() {
  if (FILE* file = file_) return [file](uint8_t* to, size_t n) { return std::fread(to, 1, n, file); };
  return [this](uint8_t* to, size_t n) {
    n = std::min(n, bytes_.size() - bytesAt_);
    std::memcpy(to, bytes_.data() + bytesAt_, n);
    bytesAt_ += n;
    return n;
  };
}

bool PngImage::startPlain() {
  if (plainTried_) return false;
  plainTried_ = true;
  // The header's reader goes on from where it stands if the picture is not
  // a plain one.
  const long at = file_ ? std::ftell(file_) : 0;
  std::string why;
  if (at < 0 || !restart(why)) return false;
  auto plain = std::make_unique<PngRows>();
  if (plain->start(source()) && plain->width() == image_.width && plain->height() == image_.height) {
    png_image_free(&image_);
    begun_ = false;
    rowsStarted_ = true;
    plain_ = std::move(plain);
    return true;
  }
  if (file_) std::fseek(file_, at, SEEK_SET);
  return false;
}

bool PngImage::restart(std::string& why) {
  bytesAt_ = 0;
  if (file_ && std::fseek(file_, 0, SEEK_SET) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

bool PngImage::startRows(std::string& why) {
  // The header's reader is let go: the rows are read from the start again.
  png_image_free(&image_);
  begun_ = false;
  rowsStarted_ = true;
  auto reader = std::make_unique<RowReader>();
  if (!restart(why)) return release(), false;
  if (!reader->start(file_, bytes_, image_.width)) {
    why = std::string("the picture cannot be decoded: ") + reader->message;
    release();
    return false;
  }
  if (reader->byRows) {
    reader_ = std::move(reader);
    return true;
  }
  // The whole picture, decoded as decode does, gives the rows.
  reader.reset();
  const uint32_t width = image_.width;
  if (!restart(why) || !begin(why)) return release(), false;
  rowsStarted_ = true;
  plainTried_ = true;
  std::vector<uint8_t> whole(size_t(width) * 3 * image_.height);
  if (!decode(whole.data(), ptrdiff_t(width) * 3, why)) return false;
  whole_ = std::move(whole);
  return true;
}

bool PngImage::checkBody(std::string& why, PngDataSink* sink) {
  if (!begun_) {
    why = "the picture is not open";
    return false;
  }
  if (!restart(why)) return false;
  const bool ok = checkPngBody(source(), why, sink);
  release();
  return ok;
}
