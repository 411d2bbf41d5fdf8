/*
 * Finds a named dialog template inside a module that is already mapped, and overwrites memory that
 * is normally read-only. findDialogResource walks the three levels of the resource tree, from type
 * to name to language, and returns the address and size of the data within the image.
 * DirectoryEntryToData supplies the start of that tree when the constructor was given none, and
 * the answer is kept for later searches.
 */
#include "ImageHack.h"

#include <cstring>
#include <stdexcept>

namespace {

std::u16string upperAscii(std::u16string s) {
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

// The entries follow directly after the fixed directory header, named ones first and then those
// with numbers.
const IMAGE_RESOURCE_DIRECTORY_ENTRY* entries(const BYTE* dir) {
  return reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(dir + sizeof(IMAGE_RESOURCE_DIRECTORY));
}

}  // namespace

ImageHack::ImageHack(HMODULE base, const void* resourceDirectory)
    : base_(reinterpret_cast<BYTE*>(base)), resources_(static_cast<const BYTE*>(resourceDirectory)) {}

void* ImageHack::DirectoryEntryToData(HMODULE base, USHORT index) {
  HMODULE library = nullptr;
  try {
    WCHAR folder[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    std::u16string path(folder, n);
    // The full system path keeps a library of the same name in another folder from being loaded
    // instead.
    path += u"\\imagehlp.dll";
    library = LoadLibraryW(path.c_str());
    if (!library) throw std::runtime_error("Failed : imagehlp.dll is not found");
    using Fn = PVOID (*)(PVOID, BOOLEAN, USHORT, PULONG);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(library, "ImageDirectoryEntryToData"));
    if (!fn) throw std::runtime_error("Failed : ImageDirectoryEntryToData is not loaded");
    ULONG size = 0;
    // TRUE says that base is mapped as an image, not as a flat file. The result points into base,
    // so it stays valid after imagehlp is freed.
    void* data = fn(base, TRUE, index, &size);
    FreeLibrary(library);
    return data;
  } catch (...) {
    if (library) FreeLibrary(library);
    return nullptr;
  }
}

std::pair<void*, DWORD> ImageHack::findDialogResource(const std::u16string& name) {
  const std::pair<void*, DWORD> none{nullptr, 0};
  try {
    if (!resources_) {
      resources_ = static_cast<const BYTE*>(DirectoryEntryToData(reinterpret_cast<HMODULE>(base_), 2));
      if (!resources_) throw std::runtime_error("ImageHack::DirectoryEntryToData() is Failed.");
    }
    const BYTE* root = resources_;
    const auto* rootDir = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(root);
    // The dialog type among the id entries (after the named ones).
    const IMAGE_RESOURCE_DIRECTORY_ENTRY* type = nullptr;
    const auto* e = entries(root);
    // With 2 named and 3 numbered entries this visits indexes 2 to 4.
    for (WORD i = rootDir->NumberOfNamedEntries; i < rootDir->NumberOfNamedEntries + rootDir->NumberOfIdEntries; ++i) {
      if (!(e[i].Name & IMAGE_RESOURCE_NAME_IS_STRING) && (e[i].Name & 0xFFFF) == 5) {
        type = &e[i];
        break;
      }
    }
    if (!type || !(type->OffsetToData & IMAGE_RESOURCE_DATA_IS_DIRECTORY)) return none;
    // The top bit marks a subdirectory; without it the value is an offset from the resource root,
    // not from the current directory.
    const BYTE* dialogs = root + (type->OffsetToData & ~IMAGE_RESOURCE_DATA_IS_DIRECTORY);
    const auto* dialogDir = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(dialogs);
    // Resource compilers store names in capitals, so the wanted name is raised to match.
    const std::u16string wanted = upperAscii(name);
    const BYTE* languages = nullptr;
    const auto* d = entries(dialogs);
    for (WORD i = 0; i < dialogDir->NumberOfNamedEntries; ++i) {
      if (!(d[i].Name & IMAGE_RESOURCE_NAME_IS_STRING)) continue;
      const BYTE* s = root + (d[i].Name & ~IMAGE_RESOURCE_NAME_IS_STRING);
      // A stored name is a 16-bit length in characters followed by that many UTF-16 units without
      // a terminator: 3 characters take 2 + 6 bytes.
      WORD length;
      std::memcpy(&length, s, 2);
      std::u16string entryName(length, u'\0');
      std::memcpy(&entryName[0], s + 2, 2 * static_cast<size_t>(length));
      if (entryName != wanted) continue;
      if (!(d[i].OffsetToData & IMAGE_RESOURCE_DATA_IS_DIRECTORY)) return none;
      languages = root + (d[i].OffsetToData & ~IMAGE_RESOURCE_DATA_IS_DIRECTORY);
      break;
    }
    if (!languages) return none;
    const auto* langDir = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(languages);
    if (langDir->NumberOfNamedEntries + langDir->NumberOfIdEntries == 0) return none;
    // Takes the first language listed, whatever it is.
    const IMAGE_RESOURCE_DIRECTORY_ENTRY& first = entries(languages)[0];
    if (first.OffsetToData & IMAGE_RESOURCE_DATA_IS_DIRECTORY) return none;
    const auto* data = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(root + first.OffsetToData);
    // Unlike the offsets above, this one counts from the image base, so root must not be used
    // here.
    return {base_ + data->OffsetToData, data->Size};
  } catch (...) {
    return none;
  }
}

// Makes the pages writable, writes, and puts the former protection back. The result reports the
// write, not the restoring.
bool WriteProtectedMemory(void* address, const void* bytes, size_t size) {
  DWORD old = 0;
  if (!VirtualProtect(address, size, PAGE_READWRITE, &old)) return false;
  const BOOL written = WriteProcessMemory(GetCurrentProcess(), address, bytes, size, nullptr);
  DWORD ignored = 0;
  VirtualProtect(address, size, old, &ignored);
  return written != FALSE;
}
