// The byte reader over font data, font data read piece by piece, the mapped
// font file and the process's map of installed faces.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "TrueTypeFont.h"
#include "tesnav/Gdi.h"

// --- CByteStreamAccess -------------------------------------------------------

void CByteStreamAccess::seek(uint64_t offset) {
  // Past the end: the next read fails.
  cursor_ = offset <= size_ ? size_t(offset) : size_ + 1;
}

template <typename T>
T CByteStreamAccess::ReadData() {
  if (start_ == nullptr || cursor_ > size_ || size_ - cursor_ < sizeof(T)) {
    OutputDebugStringW(u"[CByteStreamAccess::ReadData(template)] Catch Unknown Exception");
    throw FontReadError();
  }
  uint32_t value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    value = (value << 8) | start_[cursor_ + i];
  }
  cursor_ += sizeof(T);
  return T(value);
}

template uint8_t CByteStreamAccess::ReadData<uint8_t>();
template uint16_t CByteStreamAccess::ReadData<uint16_t>();
template uint32_t CByteStreamAccess::ReadData<uint32_t>();

// --- FontPieces ----------------------------------------------------------------

CByteStreamAccess FontPiecesInMemory::piece(uint64_t offset, uint64_t length) {
  if (offset > size_) {
    return CByteStreamAccess();
  }
  return CByteStreamAccess(data_ + offset, size_t(std::min<uint64_t>(length, size_ - offset)));
}

namespace {

// The first block read of a font file: its header and table directory fit
// in it for all but fonts of very many tables.
constexpr uint64_t kFirstBlock = 4096;

// Opens a font file (Windows path) for reading: its handle, or
// INVALID_HANDLE_VALUE, and its size. False when it cannot be opened or is
// empty.
bool openForReading(const std::u16string& path, void*& file, uint64_t& size) {
  file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(file, &length) || length.QuadPart <= 0) {
    return false;
  }
  size = uint64_t(length.QuadPart);
  return true;
}

}  // namespace

FontFilePieces::~FontFilePieces() {
  if (file_ != INVALID_HANDLE_VALUE) {
    CloseHandle(file_);
  }
}

bool FontFilePieces::open(const std::u16string& path) {
  if (!openForReading(path, file_, size_)) {
    return false;
  }
  first_ = read(0, std::min(size_, kFirstBlock));
  return true;
}

CByteStreamAccess FontFilePieces::piece(uint64_t offset, uint64_t length) {
  if (offset > size_) {
    return CByteStreamAccess();
  }
  length = std::min(length, size_ - offset);
  if (length <= first_.size() && offset <= first_.size() - length) {
    return CByteStreamAccess(first_.data() + offset, size_t(length));
  }
  pieces_.push_back(read(offset, length));
  return CByteStreamAccess(pieces_.back().data(), pieces_.back().size());
}

std::vector<uint8_t> FontFilePieces::read(uint64_t offset, uint64_t length) const {
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  size_t done = 0;
  while (done < bytes.size()) {
    const uint64_t at = offset + done;
    OVERLAPPED where{};
    where.u.s.Offset = DWORD(at);
    where.u.s.OffsetHigh = DWORD(at >> 32);
    const DWORD wanted = DWORD(std::min<size_t>(bytes.size() - done, size_t(1) << 30));
    DWORD got = 0;
    if (!ReadFile(file_, bytes.data() + done, wanted, &got, &where) || got == 0) {
      break;  // the file ends sooner than it did when opened
    }
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

// --- FontFile ----------------------------------------------------------------

FontFile::~FontFile() { unmap(); }

const uint8_t* FontFile::map(const std::u16string& path) {
  unmap();
  uint64_t size = 0;
  if (!openForReading(path, file_, size)) {
    return nullptr;
  }
  HANDLE mapping = CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) {
    return nullptr;
  }
  mapping_ = mapping;
  view_ = static_cast<const uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
  size_ = view_ ? size_t(size) : 0;
  return view_;
}

void FontFile::unmap() {
  if (view_ != nullptr) {
    UnmapViewOfFile(view_);
    view_ = nullptr;
  }
  size_ = 0;
  if (mapping_ != INVALID_HANDLE_VALUE) {
    CloseHandle(mapping_);
    mapping_ = INVALID_HANDLE_VALUE;
  }
  if (file_ != INVALID_HANDLE_VALUE) {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
}

// --- FontMap -----------------------------------------------------------------

namespace {

// The faces found, built on first use, and the Windows folder whose fonts
// they are. Objects of the module rather than heap blocks: the modules
// holding this code are unloaded while the process runs, and their unload
// frees them.
std::mutex g_mapLock;
std::map<std::u16string, std::u16string> g_map;
std::u16string g_mapFolder;

std::mutex& mapLock() { return g_mapLock; }

bool isCollection(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "ttcf", 4) == 0; }

}  // namespace

// Built again when it was built for another folder (the stand-in's root
// changed).
std::map<std::u16string, std::u16string>& FontMap::current() {
  char16_t windows[261] = {};
  const UINT length = GetSystemWindowsDirectoryW(windows, 261);
  const std::u16string folder = length > 0 && length < 261 ? std::u16string(windows, length) : std::u16string();
  if (g_map.empty() || folder != g_mapFolder) {
    g_map.clear();
    g_mapFolder = folder;
    if (!folder.empty()) build(folder, g_map);
  }
  return g_map;
}

bool FontMap::lookup(const std::u16string& fullName, std::u16string& path) {
  std::lock_guard<std::mutex> guard(mapLock());
  auto& map = current();
  auto it = map.find(fullName);
  if (it == map.end()) {
    return false;
  }
  path = it->second;
  return true;
}

std::map<std::u16string, std::u16string> FontMap::entries() {
  std::lock_guard<std::mutex> guard(mapLock());
  return current();
}

std::vector<std::u16string> FontMap::collectEntries(const uint8_t* data, size_t size) {
  FontPiecesInMemory font(data, size);
  return collectEntries(font);
}

std::vector<std::u16string> FontMap::collectEntries(FontPieces& font) {
  std::vector<std::u16string> names;
  try {
    std::vector<uint32_t> faces;
    CByteStreamAccess head = font.piece(0, 12);
    if (isCollection(head.start(), head.size())) {
      head.seek(8);
      const uint32_t count = head.u32();
      CByteStreamAccess offsets = font.piece(12, 4ull * count);
      for (uint32_t i = 0; i < count; ++i) {
        faces.push_back(offsets.u32());  // a count past the data ends in a read failure
      }
    } else {
      faces.push_back(0);
    }
    for (uint32_t face : faces) {
      std::unique_ptr<NameTable> table = NameTable::Find(font, uint64_t(face) + 4);
      for (auto& n : table->GetFullNames()) {
        names.push_back(std::move(n));
      }
    }
  } catch (const std::exception&) {
    // The names gathered so far.
  }
  return names;
}

void FontMap::build(const std::u16string& folder, std::map<std::u16string, std::u16string>& map) {
  // The stand-in fills its fonts folder from the system's font packages
  // the first time anybody asks for the installed fonts.
  tesnav::gdi::installedFonts();
  scanFolder(folder + u"\\Fonts\\*.ttc", map);
  scanFolder(folder + u"\\Fonts\\*.ttf", map);
}

void FontMap::scanFolder(const std::u16string& pattern, std::map<std::u16string, std::u16string>& map) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    return;
  }
  const std::u16string folder = pattern.substr(0, pattern.find_last_of(u'\\') + 1);
  do {
    std::u16string path = folder + found.cFileName;
    // Only the directories and name tables are read, not the whole file.
    FontFilePieces file;
    if (!file.open(path)) {
      continue;
    }
    for (const auto& fullName : collectEntries(file)) {
      map[fullName] = path;  // a later file wins
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
}
