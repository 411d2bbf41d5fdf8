#include "SpoolFile.h"

bool SpoolFile::put(const uint8_t* bytes, uint32_t length, uint64_t& offset) {
  if (broken_ || (!file_.isOpen() && !file_.create())) {
    broken_ = true;
    return false;
  }
  offset = file_.size();
  if (!file_.append(bytes, length)) {
    // What a short write left in the file is not known: nothing more goes there.
    broken_ = true;
    return false;
  }
  ++blocks_;
  return true;
}

bool SpoolFile::get(uint64_t offset, uint8_t* buffer, uint32_t length) { return file_.read(offset, buffer, length); }

void SpoolFile::release() {
  if (blocks_ > 0 && --blocks_ == 0) {
    file_.clear();
  }
}
