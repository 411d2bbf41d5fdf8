// Resources of modules and the PE views imagehlp gives of them, laid out in
// the module's image area from the table its build embeds.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "../Internal.h"
#include "tesnav/Gdi.h"
#include "tesnav/ModuleImage.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace {

// What laid() has worked out for one module. The pointers lead into memory of the module itself,
// so nothing here is freed, and they hold only while the module stays loaded.
struct Laid {
  const TesnavModuleImage* image = nullptr;
  BYTE* base = nullptr;
  BYTE* resources = nullptr;  // resource directory inside the area
  ULONG resourceSize = 0;
  BYTE* imports = nullptr;
  ULONG importSize = 0;
  // Set on the first attempt, even one that fails, so a module without a usable image is not
  // searched again until tesnavForgetModuleImage drops its entry.
  bool done = false;
};

std::mutex& mutex() {
  static std::mutex m;
  return m;
}

// Guarded by mutex(). A std::map keeps its elements in place when others are added, which lets
// laid() hand out a pointer that outlasts the lock; only erasing that module's entry ends it.
std::map<HMODULE, Laid>& laidOut() {
  static std::map<HMODULE, Laid> m;
  return m;
}

// A null module stands for the main program, as in the Windows resource calls.
HMODULE moduleOf(HMODULE module) { return module ? module : GetModuleHandleW(nullptr); }

}  // namespace

// A module that is unloaded takes its laid-out image with it; a module loaded
// later at the same address lays its own out again.
extern "C" __attribute__((visibility("hidden"))) void tesnavForgetModuleImage(HMODULE module) {
  std::lock_guard<std::mutex> lock(mutex());
  laidOut().erase(module);
}

namespace {

// Asks the module for its table through the function it exports as tesnav_module_image; null when
// the module cannot be opened or has no such function.
const TesnavModuleImage* findImage(HMODULE module) {
  using Fn = const TesnavModuleImage* (*)();
  void* handle = nullptr;
  WCHAR path[1024];
  if (module == GetModuleHandleW(nullptr)) {
    handle = dlopen(nullptr, RTLD_LAZY);
  } else if (GetModuleFileNameW(module, path, 1024)) {
    // RTLD_NOLOAD yields a handle only if the module is already loaded, so a lookup never loads
    // one.
    handle = dlopen(tesnav::detail::hostPath(path).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  }
  if (!handle) return nullptr;
  auto fn = reinterpret_cast<Fn>(dlsym(handle, "tesnav_module_image"));
  const TesnavModuleImage* image = fn ? fn() : nullptr;
  // This gives back only the reference taken by dlopen above; the table belongs to the module and
  // stays while the module is loaded.
  dlclose(handle);
  return image;
}

std::u16string upper(std::u16string s) {
  // Only ASCII letters are folded; other characters must match exactly.
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return s;
}

// A resource key: an id (name empty) or an upper-cased name.
struct Key {
  WORD id = 0;
  std::u16string name;
  // layOut writes directory entries in this map order. It has to agree with the directory header,
  // which counts the named entries first and the numbered ones after them.
  bool operator<(const Key& o) const {
    if (name.empty() != o.name.empty()) return !name.empty();  // named entries first
    return name.empty() ? id < o.id : name < o.name;
  }
};

// Accepts the three ways to name a resource: an integer in the pointer, "#12" for id 12, or a text
// that is upper-cased. A null pointer counts as an integer and gives id 0.
Key keyOf(LPCWSTR s) {
  Key k;
  if (IS_INTRESOURCE(s)) {
    k.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(s));
  } else if (s && s[0] == u'#') {
    k.id = static_cast<WORD>(std::atoi(tesnav::utf8FromUtf16(s + 1).c_str()));
  } else {
    k.name = upper(s ? s : u"");
  }
  return k;
}

// Written by offset and with memcpy, since the vector moves when it grows and an offset need not
// be aligned. The four bytes must already exist.
void put32(std::vector<BYTE>& b, size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); }
void put16(std::vector<BYTE>& b, size_t at, WORD v) { std::memcpy(&b[at], &v, 2); }
void align(std::vector<BYTE>& b, size_t n) {
  while (b.size() % n) b.push_back(0);
}

// Gives the named entries first and the numbered ones second, the order in which dir writes them
// to the header.
template <class M>
std::pair<size_t, size_t> counts(const M& m) {
  size_t named = 0;
  for (auto& kv : m)
    if (!kv.first.name.empty()) ++named;
  return {named, m.size() - named};
}

// Lays out the resource tree and the import directory in the area.
bool layOut(Laid& l) {
  // Builds everything in a vector first and copies it to the area only when the whole fits.
  // Directories and data entries come first, then names, resource bytes and the import tables.
  // Places not known yet are noted in names and datas and filled in once they are.
  const TesnavModuleImage* img = l.image;
  // The distance of the area from the module base. Adding it to an offset in the vector gives an
  // address relative to the module, which data entries and import tables need; links within the
  // resource tree use the plain offset.
  const DWORD areaRva = static_cast<DWORD>(img->area - l.base);
  using Langs = std::map<WORD, const TesnavResourceEntry*>;
  std::map<Key, std::map<Key, Langs>> tree;
  for (size_t i = 0; i < img->resourceCount; ++i) {
    const TesnavResourceEntry& e = img->resources[i];
    // Sorts the entries into type, name and language. A later entry with the same three replaces
    // the earlier one.
    tree[keyOf(e.type)][keyOf(e.name)][e.language] = &e;
  }
  std::vector<BYTE> b;
  // Appends a directory: 16 bytes of header, with the two counts at 12 and 14, and 8 bytes per
  // entry. One named and two numbered entries take 16 + 24 = 40 bytes. It returns an offset,
  // because a later resize can move the vector.
  auto dir = [&](std::pair<size_t, size_t> n) {
    const size_t at = b.size();
    b.resize(at + 16 + 8 * (n.first + n.second), 0);
    put16(b, at + 12, static_cast<WORD>(n.first));
    put16(b, at + 14, static_cast<WORD>(n.second));
    return at;
  };
  struct Fix {
    size_t entry;
    std::u16string name;
  };
  std::vector<Fix> names;
  struct DataFix {
    size_t dataEntry;
    const TesnavResourceEntry* e;
  };
  std::vector<DataFix> datas;
  const size_t root = dir(counts(tree));
  size_t ti = 0;
  for (auto& [type, byName] : tree) {
    const size_t entry = root + 16 + 8 * ti++;
    if (type.name.empty())
      put32(b, entry, type.id);
    else
      names.push_back({entry, type.name});
    const size_t nameDir = dir(counts(byName));
    // The flag marks the target as another directory. The offset counts from the root directory,
    // which sits at 0 in the vector.
    put32(b, entry + 4, static_cast<DWORD>(nameDir) | IMAGE_RESOURCE_DATA_IS_DIRECTORY);
    size_t ni = 0;
    for (auto& [name, langs] : byName) {
      const size_t nEntry = nameDir + 16 + 8 * ni++;
      if (name.name.empty())
        put32(b, nEntry, name.id);
      else
        names.push_back({nEntry, name.name});
      const size_t langDir = dir({0, langs.size()});
      put32(b, nEntry + 4, static_cast<DWORD>(langDir) | IMAGE_RESOURCE_DATA_IS_DIRECTORY);
      size_t li = 0;
      for (auto& [lang, e] : langs) {
        const size_t lEntry = langDir + 16 + 8 * li++;
        put32(b, lEntry, lang);
        align(b, 4);
        const size_t dataEntry = b.size();
        b.resize(dataEntry + 16, 0);
        // Without the directory flag the entry is a leaf that leads to a data entry.
        put32(b, lEntry + 4, static_cast<DWORD>(dataEntry));
        datas.push_back({dataEntry, e});
      }
    }
  }
  for (const Fix& f : names) {
    align(b, 2);
    const size_t at = b.size();
    b.resize(at + 2 + 2 * f.name.size());
    // A name is stored as a 16-bit length and its characters, without a terminator: "MENU" takes 2
    // + 8 = 10 bytes.
    put16(b, at, static_cast<WORD>(f.name.size()));
    std::memcpy(&b[at + 2], f.name.data(), 2 * f.name.size());
    put32(b, f.entry, static_cast<DWORD>(at) | IMAGE_RESOURCE_NAME_IS_STRING);
  }
  // Taken before the resource bytes are added, so the size reported for the directory covers the
  // tree, its data entries and the names only.
  const size_t treeSize = b.size();
  for (const DataFix& d : datas) {
    align(b, 8);
    const size_t at = b.size();
    b.resize(at + d.e->size);
    if (d.e->size) std::memcpy(&b[at], d.e->data, d.e->size);
    // Unlike the tree links this is relative to the module base, which is why LoadResource adds it
    // to the module handle.
    put32(b, d.dataEntry, areaRva + static_cast<DWORD>(at));
    put32(b, d.dataEntry + 4, d.e->size);
  }
  align(b, 8);
  // The import directory: descriptors, name thunks, hint-and-name records and
  // DLL names; the address tables are the module's own slots.
  const size_t importAt = b.size();
  size_t dlls = 0;
  for (const TesnavImportTable* t = img->imports; t && t->dll; ++t) ++dlls;
  // One descriptor more than there are DLLs stays zero and ends the list.
  b.resize(importAt + 20 * (dlls + 1), 0);
  for (size_t k = 0; k < dlls; ++k) {
    const TesnavImportTable& t = img->imports[k];
    size_t count = 0;
    while (t.functions[count]) ++count;
    align(b, 8);
    const size_t thunks = b.size();
    // The thunk list too ends with a zero entry.
    b.resize(thunks + 8 * (count + 1), 0);
    for (size_t f = 0; f < count; ++f) {
      align(b, 2);
      // The two bytes before the function name are its hint and stay 0; the thunk points at the
      // hint, not at the name.
      const size_t hint = b.size();
      const size_t len = std::strlen(t.functions[f]);
      b.resize(hint + 2 + len + 1, 0);
      std::memcpy(&b[hint + 2], t.functions[f], len);
      const ULONGLONG rva = areaRva + hint;
      std::memcpy(&b[thunks + 8 * f], &rva, 8);
    }
    const size_t dllName = b.size();
    b.resize(dllName + std::strlen(t.dll) + 1, 0);
    std::memcpy(&b[dllName], t.dll, std::strlen(t.dll));
    // Of the 20 bytes of a descriptor three fields are filled: the name thunks at 0, the DLL name
    // at 12 and the address table at 16.
    const size_t desc = importAt + 20 * k;
    put32(b, desc, areaRva + static_cast<DWORD>(thunks));
    put32(b, desc + 12, areaRva + static_cast<DWORD>(dllName));
    put32(b, desc + 16, static_cast<DWORD>(reinterpret_cast<BYTE*>(t.slots) - l.base));
  }
  // Nothing has been written to the area so far, so a table that does not fit leaves it untouched.
  if (b.size() > img->areaSize) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  std::memcpy(img->area, b.data(), b.size());
  l.resources = img->resourceCount ? img->area : nullptr;
  l.resourceSize = static_cast<ULONG>(treeSize);
  l.imports = dlls ? img->area + importAt : nullptr;
  // Counts the closing descriptor as well: two DLLs give 60 bytes.
  l.importSize = static_cast<ULONG>(20 * (dlls + 1));
  return true;
}

// Offsets from the module base are stored in 32 bits, so a pointer below the base or 4 GB or more
// above it cannot be expressed.
bool inside(const BYTE* p, const BYTE* base) { return p >= base && static_cast<size_t>(p - base) <= 0xFFFFFFFFu; }

// Lays the module out on first use and returns the kept result afterwards, or null when there is
// none. The lock is held through the layout, so two threads cannot write the same area at once.
Laid* laid(HMODULE module) {
  module = moduleOf(module);
  std::lock_guard<std::mutex> lock(mutex());
  Laid& l = laidOut()[module];
  if (!l.done) {
    l.done = true;
    l.image = findImage(module);
    l.base = reinterpret_cast<BYTE*>(module);
    // The area and the slots must lie inside the module's mapping, above its base.
    bool ok = l.image && inside(l.image->area, l.base);
    for (const TesnavImportTable* t = ok ? l.image->imports : nullptr; t && t->dll; ++t)
      ok = ok && inside(reinterpret_cast<BYTE*>(t->slots), l.base);
    // A null image is the lasting mark of failure that the return below tests.
    if (!ok || !layOut(l)) l.image = nullptr;
  }
  return l.image ? &l : nullptr;
}

// Finds the entry of `key` in a directory; null when missing.
const IMAGE_RESOURCE_DIRECTORY_ENTRY* findEntry(const BYTE* root, const BYTE* dir, const Key& key) {
  const auto* d = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(dir);
  const auto* e = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(dir + sizeof *d);
  // Named and numbered entries lie in one array, and the scan goes through both without relying on
  // their order.
  const size_t n = static_cast<size_t>(d->NumberOfNamedEntries) + d->NumberOfIdEntries;
  for (size_t i = 0; i < n; ++i) {
    if (e[i].Name & IMAGE_RESOURCE_NAME_IS_STRING) {
      if (key.name.empty()) continue;
      // Name offsets count from the root directory, whichever directory the entry is in.
      const BYTE* s = root + (e[i].Name & ~IMAGE_RESOURCE_NAME_IS_STRING);
      WORD len;
      std::memcpy(&len, s, 2);
      std::u16string name(len, u'\0');
      std::memcpy(name.data(), s + 2, 2 * static_cast<size_t>(len));
      if (upper(name) == key.name) return &e[i];
    } else if (key.name.empty() && (e[i].Name & 0xFFFF) == key.id) {
      return &e[i];
    }
  }
  return nullptr;
}

}  // namespace

extern "C" {

PVOID ImageDirectoryEntryToData(PVOID base, BOOLEAN, USHORT directory, PULONG size) {
  Laid* l = laid(static_cast<HMODULE>(base));
  // Cleared first, so each failing path leaves a size of 0.
  if (size) *size = 0;
  if (!l) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (directory == IMAGE_DIRECTORY_ENTRY_RESOURCE && l->resources) {
    if (size) *size = l->resourceSize;
    return l->resources;
  }
  if (directory == IMAGE_DIRECTORY_ENTRY_IMPORT && l->imports) {
    if (size) *size = l->importSize;
    return l->imports;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// Walks the tree by type, name and language, with a separate error for a missing type and a
// missing name. The handle it returns is the address of the data entry, which LoadResource and
// SizeofResource read directly.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  Laid* l = laid(module);
  if (!l || !l->resources) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const BYTE* root = l->resources;
  const auto* t = findEntry(root, root, keyOf(type));
  if (!t) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  const auto* n = findEntry(root, root + (t->OffsetToData & ~IMAGE_RESOURCE_DATA_IS_DIRECTORY), keyOf(name));
  if (!n) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const BYTE* langs = root + (n->OffsetToData & ~IMAGE_RESOURCE_DATA_IS_DIRECTORY);
  const auto* d = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(langs);
  const auto* e = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(langs + sizeof *d);
  const size_t count = d->NumberOfIdEntries;
  if (!count) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Languages are stored in ascending order, so language 0, or one that is not there, gets the
  // lowest. With 1031 and 1033 present, asking for 1036 yields 1031.
  size_t pick = 0;
  if (language)
    for (size_t i = 0; i < count; ++i)
      if ((e[i].Name & 0xFFFF) == language) pick = i;
  return reinterpret_cast<HRSRC>(const_cast<BYTE*>(root + e[pick].OffsetToData));
}

// Name and type change places here: FindResourceExW takes the type first.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindResourceExW(module, type, name, 0); }

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto* d = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(resource);
  return reinterpret_cast<BYTE*>(moduleOf(module)) + d->OffsetToData;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(resource)->Size : 0;
}

// The bytes belong to the module's image, so there is nothing to free; for this call FALSE means
// success.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Strings are stored in blocks of 16, numbered from 1. Id 35 is in block (35 >> 4) + 1 = 3, at
  // index 35 & 15 = 3.
  HRSRC r = FindResourceW(instance, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
  if (!r) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  const auto* p = static_cast<const WCHAR*>(LockResource(LoadResource(instance, r)));
  const WCHAR* end = p + SizeofResource(instance, r) / 2;
  // Each string is a length followed by that many characters, so 1 + *p steps to the next; an
  // absent string is a lone 0. The check against end stops the walk in a block that is too short.
  for (UINT i = 0; i < (id & 15) && p < end; ++i) p += 1 + *p;
  if (p >= end || *p == 0) {
    if (size > 0) buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // The stored length is cut to what the block still holds.
  const int length = std::min<int>(*p, static_cast<int>(end - p - 1));
  // With size 0 the buffer receives a pointer to the string inside the resource. That text is not
  // terminated, so the caller needs the returned length.
  if (size == 0) {
    *reinterpret_cast<const WCHAR**>(buffer) = p + 1;
    return length;
  }
  // One place is kept for the terminator: a string of 10 in a buffer of 5 gives 4 characters and
  // returns 4.
  const int n = std::min(length, size - 1);
  std::memcpy(buffer, p + 1, 2 * static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  HRSRC r = FindResourceW(instance, name, RT_BITMAP);
  if (!r) return nullptr;
  const auto* info = static_cast<const BITMAPINFO*>(LockResource(LoadResource(instance, r)));
  const DWORD size = SizeofResource(instance, r);
  if (!info || size < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const auto& h = info->bmiHeader;
  // A zero colour count means the full palette up to 8 bits per pixel, so 256 entries at 8 bits,
  // and none above that.
  const DWORD colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
  const size_t offset = h.biSize + 4u * colours;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which gives 271 / 32 = 8 words
  // or 32 bytes.
  const size_t stride = ((static_cast<size_t>(std::abs(h.biWidth)) * h.biBitCount + 31) / 32) * 4;
  // The height is negative in a top-down bitmap, hence abs. The pixels must fit in the resource
  // before CreateDIBitmap reads them.
  if (offset + stride * static_cast<size_t>(std::abs(h.biHeight)) > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap =
      CreateDIBitmap(screen, &h, CBM_INIT, reinterpret_cast<const BYTE*>(info) + offset, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT flags) {
  if (type == IMAGE_BITMAP) {
    if (flags & LR_LOADFROMFILE) {
      // Loading from a file needs a path, so an integer name is refused before it is used as a
      // string.
      if (!name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      return tesnav::gdi::loadBitmapFile(tesnav::detail::hostPath(name));
    }
    return LoadBitmapW(instance, name);
  }
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    if (!instance)
      return type == IMAGE_ICON ? static_cast<HANDLE>(LoadIconW(nullptr, name))
                                : static_cast<HANDLE>(LoadCursorW(nullptr, name));
    HRSRC r = FindResourceW(instance, name, type == IMAGE_ICON ? RT_GROUP_ICON : RT_GROUP_CURSOR);
    return r ? static_cast<HANDLE>(r) : nullptr;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  HRSRC r = FindResourceW(instance, name, RT_DIALOG);
  if (!r) return nullptr;
  return CreateDialogIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, r))),
                                    owner, proc, param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  HRSRC r = FindResourceW(instance, name, RT_DIALOG);
  // A missing template answers -1, since 0 can be a dialog's own result; CreateDialogParamW
  // answers null instead.
  if (!r) return -1;
  return DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, r))), owner,
                                 proc, param);
}

}  // extern "C"
