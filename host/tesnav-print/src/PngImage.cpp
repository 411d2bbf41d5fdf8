#include "PngImage.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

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
  image_.format = PNG_FORMAT_BGR;
  const uint64_t bytes = uint64_t(image_.width) * image_.height * 3;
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
  const bool ok = png_image_finish_read(&image_, nullptr, rows, png_int_32(stride), nullptr) != 0;
  if (!ok) why = std::string("the picture cannot be decoded: ") + image_.message;
  // The simplified reader frees its state when it finishes, failed or not.
  begun_ = false;
  release();
  return ok;
}
