// Font pieces in the resource spool, and glyph advances read back from them.
#include "GenericResourceCreater.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include "ResourceSpool.h"
#include "XLAnsiText.h"

namespace {

// Type 2 passes the check in SpooledResource::create, and kindOfType turns it into kind 1.
constexpr int32_t kFontPieceType = 2;
// Bit 2 is not set here, so RS_BeginResource erases a piece already stored under the name and
// starts a new one.
constexpr int32_t kReplace = 1;
// A lifetime of 2 keeps the piece out of the shortLived index, so a purge of scope 0 or 1 leaves
// it in place.
constexpr int32_t kJobLifetime = 2;

// There is no bounds check here: the caller must make sure that at + 1 lies inside v.
uint16_t be16At(const std::vector<uint8_t>& v, size_t at) { return uint16_t((v[at] << 8) | v[at + 1]); }
uint32_t be32At(const std::vector<uint8_t>& v, size_t at) {
  return (uint32_t(be16At(v, at)) << 16) | be16At(v, at + 2);
}

// The stored font header of one advance computation.
class FontHeaderReader {
 public:
  // Names the creator after the font and reads the font's header.
  FontHeaderReader(GenericResourceCreater& creator, const std::u16string& fontName) {
    // The creator keeps this name afterwards, and advanceWidths relies on that when it asks for
    // characters by code alone.
    creator.setName(fontName);
    uint32_t size = 0;
    // A null buffer asks for the stored size. A missing header also returns 0, so the size has to
    // be tested too.
    if (creator.GetData(nullptr, 0, size) == 0 && size > 0) {
      header_.resize(size);
      if (creator.GetData(header_.data(), size, size) != 0) {
        size = 0;
      }
      // After a failed read size is 0, which empties the header and makes unitsPerEm return 0.
      header_.resize(size);
    }
  }
  // The "head" record among the table records at byte 26 (its offset
  // counts from byte 14) gives unitsPerEm; 0 when there is none.
  uint16_t unitsPerEm() const;

 private:
  std::vector<uint8_t> header_;
};

uint16_t FontHeaderReader::unitsPerEm() const {
  const std::vector<uint8_t>& header = header_;
  // The table count occupies bytes 18 and 19, so 20 bytes are the least that can be read.
  if (header.size() < 20) {
    return 0;
  }
  const uint16_t tables = be16At(header, 18);
  for (size_t i = 0; i < tables; ++i) {
    const size_t record = 26 + 16 * i;
    if (record + 16 > header.size()) {
      break;
    }
    if (header[record] == 'h' && header[record + 1] == 'e' && header[record + 2] == 'a' && header[record + 3] == 'd') {
      // The offset counts from byte 14 and unitsPerEm is at byte 18 of "head", hence 32: an offset
      // of 100 gives byte 132. The 64-bit sum cannot wrap.
      const uint64_t at = uint64_t(be32At(header, record + 8)) + 32;
      return at + 2 <= header.size() ? be16At(header, size_t(at)) : 0;
    }
  }
  return 0;
}

}  // namespace

int GenericResourceCreater::create(std::unique_ptr<GenericResourceCreater>& out, ResourceSpool* spool) {
  out.reset(new (std::nothrow) GenericResourceCreater(spool));
  return out ? 0 : -1;
}

// The conversion to ANSI waits until name() is called; clearing named_ drops the earlier result.
int GenericResourceCreater::setName(const std::u16string& fontName) {
  wideName_ = fontName;
  named_ = false;
  return 0;
}

const std::string& GenericResourceCreater::name() const {
  if (!named_) {
    std::string ansi;
    // A name that cannot be converted becomes empty and is not tried again until setName. put
    // refuses an empty name, and get reports size 0 for it.
    if (!XL_WideToAnsi(wideName_, ansi)) {
      ansi.clear();
    }
    name_ = ansi;
    named_ = true;
  }
  return name_;
}

// Code 0x41 of font "Abc" gives "Abc.41". Four hex digits and the terminator fit in the buffer.
std::string GenericResourceCreater::charName(uint16_t code) const {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%x", unsigned(code));
  return name() + "." + hex;
}

int GenericResourceCreater::put(const std::string& resource, const uint8_t* bytes, uint32_t length) {
  try {
    if (name().empty() || spool_ == nullptr) {
      throw std::runtime_error("Error in GenericResourceCreater::AddData");
    }
    auto accessor = SpooledResource::create(spool_, kFontPieceType, resource);
    if (!accessor || !accessor->write(bytes, length, kReplace, kJobLifetime)) {
      throw std::runtime_error("Error in GenericResourceCreater::AddData");
    }
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}

// A return of 0 does not mean that something was found: a missing name, spool or piece also gives
// 0, with size 0.
int GenericResourceCreater::get(const std::string& resource, uint8_t* buffer, uint32_t length, uint32_t& size) {
  size = 0;
  try {
    if (name().empty() || spool_ == nullptr) {
      return 0;
    }
    auto accessor = SpooledResource::create(spool_, kFontPieceType, resource);
    if (!accessor) {
      return -1;
    }
    // read gives all the bytes asked for or -1, so a buffer longer than the piece fails here
    // first.
    int64_t result = accessor->read(buffer, length);
    if (result < 0 && buffer != nullptr) {
      // A buffer longer than the piece: copy what there is.
      const int64_t stored = accessor->read(nullptr, 0);
      result = stored >= 0 && stored < int64_t(length) ? accessor->read(buffer, uint32_t(stored)) : -1;
    }
    if (result < 0 || result > int64_t(UINT32_MAX)) {
      return -1;
    }
    size = uint32_t(result);
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}

int GenericResourceCreater::AddData(const uint8_t* bytes, uint32_t length) { return put(headerName(), bytes, length); }

int GenericResourceCreater::AddData(uint16_t code, const uint8_t* bytes, uint32_t length) {
  return put(charName(code), bytes, length);
}

int GenericResourceCreater::GetData(uint8_t* buffer, uint32_t length, uint32_t& size) {
  return get(headerName(), buffer, length, size);
}

int GenericResourceCreater::GetData(uint16_t code, uint8_t* buffer, uint32_t length, uint32_t& size) {
  return get(charName(code), buffer, length, size);
}

// Returns 0 on every path; a character whose width cannot be read shows up as an advance of 0.
int GenericResourceCreater::advanceWidths(GenericResourceCreater& creator, const std::u16string& fontName,
                                          double charSize, const uint16_t* codes, double* advances, uint32_t count) {
  if (advances == nullptr || (count > 0 && codes == nullptr)) {
    return 0;
  }
  try {
    const FontHeaderReader reader(creator, fontName);
    const uint16_t upm = reader.unitsPerEm();
    std::vector<uint8_t> head(8);
    for (uint32_t i = 0; i < count; ++i) {
      advances[i] = 0;
      // Only the first 8 bytes of the character are needed.
      uint32_t length = 0;
      if (upm == 0 || creator.GetData(codes[i], head.data(), 8, length) != 0 || length < 8) {
        continue;
      }
      // An advance of 1024 at charSize 12 with 2048 units per em gives 6.
      advances[i] = double(be16At(head, 6)) * charSize / upm;
    }
  } catch (const std::exception&) {
    // Advances not read stay 0.
  }
  return 0;
}
