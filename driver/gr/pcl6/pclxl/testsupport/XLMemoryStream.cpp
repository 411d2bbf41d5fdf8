/*
 * Appends each accepted write to a byte vector and counts it; a positive failure allowance shrinks
 * per write until zero refuses everything.
 */
#include "XLMemoryStream.h"

bool XLMemoryStream::writeOut(const void* bytes, size_t length) {
  if (bytes == nullptr || length == 0) {
    return false;
  }
  if (failAfter_ == 0) {
    return false;
  }
  if (failAfter_ > 0) {
    --failAfter_;
  }
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  data_.insert(data_.end(), p, p + length);
  ++writes_;
  return true;
}

bool XLMemoryStream::flush() {
  ++flushes_;
  return !failFlush_;
}
