/*
 * Reads the version record out of an ELF module's bytes without loading the module. The file is
 * opened once, its section headers and section names lead to the record's section, and the text
 * found there is parsed into translations and strings. File reads are checked against the size
 * taken at opening, since offsets and sizes come from the file itself. The caller's result is
 * written only after the whole text has been accepted.
 */
#include "VersionRecord.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../Internal.h"
#include "tesnav/Paths.h"
#include "tesnav/VersionRecord.h"

namespace tesnav::version {
namespace {

// Far beyond any record or section-name table a module has.
constexpr uint64_t kMaxRecord = 64 * 1024;
constexpr uint64_t kMaxNames = 1024 * 1024;

class File {
 public:
  // A directory or other non-regular file can open and still keeps size 0, so reads of its content
  // fail and it ends as a file without a record.
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st;
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<uint64_t>(st.st_size);
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool open() const { return fd_ >= 0; }
  // Exactly `size` bytes at `offset`, all inside the file.
  bool read(uint64_t offset, void* out, uint64_t size) const {
    // Written as a subtraction because offset + size could wrap around. In a file of 100 bytes,
    // offset 90 with size 20 fails, as only 10 bytes remain.
    if (offset > size_ || size > size_ - offset) return false;
    auto* p = static_cast<char*>(out);
    while (size > 0) {
      // pread may deliver less than asked, so the loop goes on from where it stopped. An
      // interrupted call is repeated; a result of 0 means the file has shrunk since its size was
      // taken.
      const ssize_t got = ::pread(fd_, p, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      p += got;
      offset += static_cast<uint64_t>(got);
      size -= static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_ = 0;
};

// The table is read straight into Elf64_Shdr records, hence the demand for 64-bit little-endian
// headers of exactly that size. The name index is checked against the count so that recordText can
// use it as a subscript. The count has 16 bits, which keeps the table under about 4 MB.
bool sectionHeaders(const File& file, std::vector<Elf64_Shdr>& sections, uint16_t& namesIndex) {
  Elf64_Ehdr header;
  if (!file.read(0, &header, sizeof header)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
      header.e_shstrndx >= header.e_shnum)
    return false;
  sections.resize(header.e_shnum);
  namesIndex = header.e_shstrndx;
  return file.read(header.e_shoff, sections.data(), uint64_t(sizeof(Elf64_Shdr)) * header.e_shnum);
}

bool sectionBytes(const File& file, const Elf64_Shdr& section, uint64_t limit, std::vector<char>& bytes) {
  // A SHT_NOBITS section occupies no bytes in the file, so its offset leads to no content. The
  // limit is checked before the resize, so a damaged size cannot demand a huge allocation.
  if (section.sh_type == SHT_NOBITS || section.sh_size == 0 || section.sh_size > limit) return false;
  bytes.resize(section.sh_size);
  return file.read(section.sh_offset, bytes.data(), section.sh_size);
}

// The record's text, up to its zero byte.
bool recordText(const File& file, std::string& text) {
  std::vector<Elf64_Shdr> sections;
  uint16_t namesIndex = 0;
  std::vector<char> names;
  if (!sectionHeaders(file, sections, namesIndex) || !sectionBytes(file, sections[namesIndex], kMaxNames, names))
    return false;
  const std::string wanted = TESNAV_VERSION_SECTION;
  for (const Elf64_Shdr& section : sections) {
    // A name offset outside the name table rules out this section only; the search goes on.
    if (section.sh_name >= names.size()) continue;
    const char* name = names.data() + section.sh_name;
    if (strnlen(name, names.size() - section.sh_name) != wanted.size() || wanted != name) continue;
    std::vector<char> bytes;
    // The first section of that name decides: if it is unreadable, too large or has no zero byte,
    // no later one is tried.
    if (!sectionBytes(file, section, kMaxRecord, bytes)) return false;
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    if (end == bytes.end()) return false;
    text.assign(bytes.begin(), end);
    return true;
  }
  return false;
}

// Takes exactly four hex digits of either case and leaves the output alone on failure. "04B0" runs
// through 0, 4, 75 to 1200.
bool hexWord(const std::string& text, unsigned short& out) {
  if (text.size() != 4) return false;
  unsigned value = 0;
  for (char c : text) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                  : -1;
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  out = static_cast<unsigned short>(value);
  return true;
}

}  // namespace

// After the magic come name=value lines. "Translation=040904B0" followed by "ProductName=X" gives
// the pair 0x0409, 0x04B0 and a string named "040904b0\ProductName". Strings ahead of the
// Translation line are dropped, as they have no prefix yet.
bool parseVersionRecord(const std::string& text, FileVersion& out) {
  const std::string magic = TESNAV_VERSION_MAGIC;
  if (text.compare(0, magic.size(), magic) != 0) return false;
  FileVersion version;
  std::u16string translation;
  size_t start = magic.size();
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its newline; start then passes the end of the text and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find('=');
    // Blank lines and lines without a name are skipped. The first '=' splits the line, so a value
    // may contain more of them.
    if (equals == std::string::npos || equals == 0) continue;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == "Translation") {
      unsigned short language = 0, codePage = 0;
      // A second Translation line or a malformed one rejects the whole record, so an accepted
      // record has exactly one translation.
      if (!translation.empty() || value.size() != 8 || !hexWord(value.substr(0, 4), language) ||
          !hexWord(value.substr(4), codePage))
        return false;
      version.translations.push_back({language, codePage});
      translation = detail::lowerAscii(utf16FromUtf8(value));
    } else if (!translation.empty()) {
      version.strings.push_back({translation + u"\\" + utf16FromUtf8(name), utf16FromUtf8(value)});
    }
  }
  if (version.translations.empty()) return false;
  out = std::move(version);
  return true;
}

bool readVersionRecord(const std::string& nativePath, FileVersion& out, DWORD& error) {
  const File file(nativePath);
  if (!file.open()) {
    // errno is still the one from ::open, because the constructor makes no further system call
    // once opening has failed.
    error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : detail::win32FromErrno(errno);
    return false;
  }
  std::string text;
  if (!recordText(file, text) || !parseVersionRecord(text, out)) {
    error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return false;
  }
  return true;
}

}  // namespace tesnav::version
