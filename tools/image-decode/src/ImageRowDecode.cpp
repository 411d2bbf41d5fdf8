/*
 * Expands compressed image rows and appends them to out, giving false when a command overruns its
 * input or its row. Run length treats each row alone, while delta row changes seed in place, which
 * carries one row into the next and from call to call. Both block decoders also require the data
 * to end exactly with the last row. After a failure, out keeps what was appended before it.
 */
#include "ImageRowDecode.h"

namespace imagedecode {

bool decodeRunLength(const std::vector<uint8_t>& data, size_t rowBytes, size_t rows, std::vector<uint8_t>& out) {
  size_t at = 0;
  for (size_t r = 0; r < rows; ++r) {
    size_t produced = 0;
    while (produced < rowBytes) {
      if (at >= data.size()) {
        return false;
      }
      const int8_t control = int8_t(data[at++]);
      // A control of 2 copies the next 3 bytes, -3 repeats the next byte 4 times, and -128
      // produces nothing.
      if (control >= 0) {
        const size_t n = size_t(control) + 1;
        if (at + n > data.size() || produced + n > rowBytes) {
          return false;
        }
        out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
        at += n;
        produced += n;
      } else if (control != -128) {
        const size_t n = size_t(1 - control);
        if (at >= data.size() || produced + n > rowBytes) {
          return false;
        }
        out.insert(out.end(), n, data[at++]);
        produced += n;
      }
    }
  }
  return at == data.size();
}

bool applyDeltaRow(const uint8_t* commands, size_t length, std::vector<uint8_t>& seed) {
  size_t at = 0, position = 0;
  while (at < length) {
    const uint8_t command = commands[at++];
    const size_t count = size_t(command >> 5) + 1;
    size_t offset = command & 0x1F;
    // An offset of 31 continues in further bytes until one is below 255: 31, 255 and 4 together
    // skip 290 bytes.
    if (offset == 31) {
      uint8_t more;
      do {
        if (at >= length) {
          return false;
        }
        more = commands[at++];
        offset += more;
      } while (more == 255);
    }
    position += offset;
    if (position + count > seed.size() || at + count > length) {
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      seed[position + i] = commands[at++];
    }
    position += count;
  }
  return true;
}

bool decodeDeltaRow(const std::vector<uint8_t>& data, size_t rowBytes, size_t rows, std::vector<uint8_t>& seed,
                    std::vector<uint8_t>& out) {
  if (seed.size() != rowBytes) {
    seed.assign(rowBytes, 0);
  }
  size_t at = 0;
  for (size_t r = 0; r < rows; ++r) {
    if (at + 2 > data.size()) {
      return false;
    }
    // A length of 0 leaves seed unchanged, so the row repeats the previous one.
    const size_t length = size_t(data[at]) | size_t(data[at + 1]) << 8;
    at += 2;
    if (at + length > data.size() || !applyDeltaRow(data.data() + at, length, seed)) {
      return false;
    }
    at += length;
    out.insert(out.end(), seed.begin(), seed.end());
  }
  return at == data.size();
}

}  // namespace imagedecode
