/*
 * Turns the font table into bytes and back, with a checksum as the last eight bytes. Writing
 * builds the whole image in memory through Writer, appends the checksum and hands the bytes to the
 * store to replace the old table. Reading goes the other way: the checksum is checked and cut off
 * first, then Reader takes the fields in the order the write functions put them, so each write
 * function and its read counterpart must change together. Any failure gives an empty list, never a
 * partial one.
 */
#include "FontTableFile.h"

#include <cstring>

#include "../spool/StoreFile.h"

namespace tesnav::gdi {
namespace {

// The table's first bytes; another format (or version) is not read.
const char kMagic[8] = {'T', 'N', 'F', 'O', 'N', 'T', 'S', '2'};
// Bounds a damaged table cannot go past.
const uint32_t kMostFiles = 100000;
const uint32_t kMostFaces = 1000;
const uint32_t kMostCharsets = 64;
// Counted in characters, not bytes: a UTF-16 text of 4096 units takes 8192 bytes.
const uint32_t kLongestText = 4096;

// FNV-1a over the bytes: the table ends with it, so that a table damaged
// anywhere is not taken.
uint64_t checksum(const uint8_t* data, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

class Writer {
 public:
  void number(uint64_t value) { put(&value, sizeof value); }
  void count(uint32_t value) { put(&value, sizeof value); }
  void text(const std::string& s) {
    count(static_cast<uint32_t>(s.size()));
    put(s.data(), s.size());
  }
  void text(const std::u16string& s) {
    count(static_cast<uint32_t>(s.size()));
    put(s.data(), s.size() * sizeof(char16_t));
  }
  void put(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Holds a reference, so the bytes must outlive the reader and keep their size. at_ never passes
// the end, because every step forward is checked first; that is why size() - at_ cannot wrap below
// zero.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool number(uint64_t& value) { return get(&value, sizeof value); }
  bool number(int64_t& value) { return get(&value, sizeof value); }
  // The value is overwritten even when it is above `most`, so a caller must not use it after
  // false.
  bool count(uint32_t& value, uint32_t most) { return get(&value, sizeof value) && value <= most; }
  bool text(std::string& s) {
    uint32_t n = 0;
    if (!count(n, kLongestText) || bytes_.size() - at_ < n) return false;
    s.assign(reinterpret_cast<const char*>(bytes_.data()) + at_, n);
    at_ += n;
    return true;
  }
  bool text(std::u16string& s) {
    uint32_t n = 0;
    // The bytes left are checked before the resize, so a damaged length fails without allocating.
    if (!count(n, kLongestText) || bytes_.size() - at_ < size_t(n) * sizeof(char16_t)) return false;
    s.resize(n);
    return get(s.data(), size_t(n) * sizeof(char16_t));
  }
  bool get(void* out, size_t size) {
    if (bytes_.size() - at_ < size) return false;
    std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

void writeFace(Writer& out, const DeviceFont& f) {
  out.text(f.family);
  out.text(f.fullName);
  out.text(f.style);
  // Bit 0 is bold and bit 1 italic; a bold italic face is stored as 3, the highest value readFace
  // accepts.
  out.count((f.bold ? 1u : 0u) | (f.italic ? 2u : 0u));
  out.count(static_cast<uint32_t>(f.charsets.size()));
  for (int charset : f.charsets) out.count(static_cast<uint32_t>(charset));
  out.count(f.fontType);
}

bool readFace(Reader& in, DeviceFont& f) {
  uint32_t styleBits = 0, charsets = 0;
  if (!in.text(f.family) || !in.text(f.fullName) || !in.text(f.style) || !in.count(styleBits, 3) ||
      !in.count(charsets, kMostCharsets))
    return false;
  f.bold = (styleBits & 1) != 0;
  f.italic = (styleBits & 2) != 0;
  f.charsets.clear();
  for (uint32_t i = 0; i < charsets; ++i) {
    uint32_t charset = 0;
    if (!in.count(charset, 255)) return false;
    f.charsets.push_back(static_cast<int>(charset));
  }
  return in.count(f.fontType, 0xFFFF);
}

bool readVersion(Reader& in, FileVersion& v) {
  return in.get(&v.device, sizeof v.device) && in.get(&v.inode, sizeof v.inode) && in.get(&v.size, sizeof v.size) &&
         in.number(v.modified) && in.number(v.changed);
}

void writeVersion(Writer& out, const FileVersion& v) {
  out.put(&v.device, sizeof v.device);
  out.put(&v.inode, sizeof v.inode);
  out.put(&v.size, sizeof v.size);
  out.put(&v.modified, sizeof v.modified);
  out.put(&v.changed, sizeof v.changed);
}

bool readFile(Reader& in, FontFileFaces& file) {
  uint32_t faces = 0;
  if (!in.text(file.name) || !readVersion(in, file.version) || !in.count(faces, kMostFaces)) return false;
  // Bounded by kMostFaces in the check above, so the resize stays small whatever the table says.
  file.faces.resize(faces);
  for (DeviceFont& f : file.faces)
    if (!readFace(in, f)) return false;
  return true;
}

}  // namespace

std::vector<FontFileFaces> readFontTableFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!store::readWholeFile(path, bytes)) return {};
  uint64_t stored = 0;
  // Without this the subtraction below would wrap for a file shorter than the checksum.
  if (bytes.size() < sizeof stored) return {};
  std::memcpy(&stored, bytes.data() + bytes.size() - sizeof stored, sizeof stored);
  // Cutting the checksum off leaves only what it was computed over, and makes atEnd() mean the end
  // of the last face.
  bytes.resize(bytes.size() - sizeof stored);
  if (checksum(bytes.data(), bytes.size()) != stored) return {};
  Reader in(bytes);
  char magic[sizeof kMagic];
  uint32_t count = 0;
  if (!in.get(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !in.count(count, kMostFiles))
    return {};
  std::vector<FontFileFaces> files(count);
  for (FontFileFaces& file : files)
    if (!readFile(in, file)) return {};
  // Bytes left over mean that the counts do not describe the table, so it is refused even with a
  // matching checksum.
  if (!in.atEnd()) return {};
  return files;
}

void writeFontTableFile(const std::string& path, const std::vector<FontFileFaces>& files) {
  Writer out;
  out.put(kMagic, sizeof kMagic);
  out.count(static_cast<uint32_t>(files.size()));
  for (const FontFileFaces& file : files) {
    out.text(file.name);
    writeVersion(out, file.version);
    out.count(static_cast<uint32_t>(file.faces.size()));
    for (const DeviceFont& f : file.faces) writeFace(out, f);
  }
  // The argument is computed before number() appends, so the checksum covers everything up to
  // itself.
  out.number(checksum(out.bytes().data(), out.bytes().size()));
  // Another process reads the old table or the new one, never a part; what a
  // process that ended while writing left beside it goes first.
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) store::removeLeftoverTemporaries(path.substr(0, slash));
  store::writeAtomically(path, out.bytes(), store::Keep::Replaced);
}

}  // namespace tesnav::gdi
