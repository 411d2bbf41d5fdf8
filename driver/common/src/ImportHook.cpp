/*
 * Redirects functions that a module imports from other libraries. Loading reads the module's
 * import table and records, under a hook name, the address of the pointer slot for each function;
 * replaceImport then looks up a slot by library and function and writes a new pointer into it. The
 * records sit in one table for the process and are counted by reference, so a load needs a
 * matching release.
 */
#include "ImportHook.h"

#include <stdexcept>

#include "ImageHack.h"
#include "StringUtil.h"

namespace {

std::map<std::u16string, ImportHook::HookEntry>& table() {
  static std::map<std::u16string, ImportHook::HookEntry> t;
  return t;
}

HMODULE& baseVariable() {
  static HMODULE base = nullptr;
  return base;
}

std::u16string upperAscii(std::u16string s) {
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

// Going through unsigned char keeps bytes above 127 from being sign-extended into other
// characters.
std::u16string fromNarrow(const char* s) {
  std::u16string out;
  while (*s) out += static_cast<char16_t>(static_cast<unsigned char>(*s++));
  return out;
}

// A lock that may be absent or not yet initialised.
struct OptionalLock {
  CriticalSection* lock;
  // Holds the lock for the scope of the guard, so it is also released when reading the imports
  // throws.
  explicit OptionalLock(CriticalSection* l) : lock(l && l->initialised() ? l : nullptr) {
    if (lock) CriticalSection::lock(lock);
  }
  ~OptionalLock() {
    if (lock) CriticalSection::unlock(lock);
  }
};

bool readImports(const std::u16string& hookName, HMODULE module) {
  auto& t = table();
  // A name that is already loaded only gains a reference; the module passed this time is not read.
  auto found = t.find(hookName);
  if (found != t.end()) {
    ++found->second.referenceCount;
    return true;
  }
  BYTE* base = reinterpret_cast<BYTE*>(module);
  const auto* descriptor = static_cast<const IMAGE_IMPORT_DESCRIPTOR*>(ImageHack::DirectoryEntryToData(module, 1));
  if (!descriptor) throw std::runtime_error("Failed : ImageDirectoryEntryToData()");
  ImportHook::HookEntry entry;
  for (; descriptor->OriginalFirstThunk != 0; ++descriptor) {
    // Two arrays run in step: the first still holds names or ordinals, while the loader has
    // overwritten the second with function addresses.
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + descriptor->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + descriptor->FirstThunk);
    std::map<std::u16string, void**> functions;
    for (; slots->u1 != 0; ++names, ++slots) {
      std::u16string key;
      if (names->u1 & IMAGE_ORDINAL_FLAG64) {
        // A function imported by number is filed under that number in decimal, so ordinal 17 is
        // found as "17".
        key = Utf8ToWide(std::to_string(names->u1 & 0xFFFF));
      } else {
        const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + static_cast<DWORD>(names->u1));
        key = fromNarrow(byName->Name);
      }
      // Stores where the pointer lives, not its current value, because replaceImport has to write
      // to that place.
      functions.emplace(key, reinterpret_cast<void**>(slots));
    }
    // Library names are filed in capitals and so match in either case; function names must match
    // exactly.
    entry.imports.emplace(upperAscii(fromNarrow(reinterpret_cast<const char*>(base + descriptor->Name))),
                          std::move(functions));
  }
  entry.referenceCount = 1;
  // The entry joins the table only when complete, so an exception on the way leaves no half-read
  // record.
  t.emplace(hookName, std::move(entry));
  return true;
}

}  // namespace

void ImportHook::setModuleBase(HMODULE base) { baseVariable() = base; }

HMODULE ImportHook::moduleBase() {
  // Unless a base was set before, the first use settles on the executable of the process.
  if (!baseVariable()) baseVariable() = GetModuleHandleW(nullptr);
  return baseVariable();
}

bool ImportHook::load(const std::u16string& hookName, CriticalSection* moduleLock) {
  return loadModule(hookName, moduleBase(), moduleLock);
}

bool ImportHook::loadModule(const std::u16string& hookName, HMODULE module, CriticalSection* moduleLock) {
  OptionalLock guard(moduleLock);
  try {
    return readImports(hookName, module);
  } catch (...) {
    return false;
  }
}

bool ImportHook::replaceImport(const std::u16string& hookName, const std::u16string& dllName,
                               const std::u16string& functionName, const void* replacement) {
  auto& t = table();
  auto hook = t.find(hookName);
  if (hook == t.end()) return false;
  auto dll = hook->second.imports.find(upperAscii(dllName));
  if (dll == hook->second.imports.end()) return false;
  auto function = dll->second.find(functionName);
  if (function == dll->second.end()) return false;
  // Writes the pointer value itself, hence the address of the parameter. The former pointer is not
  // returned or recorded.
  return WriteProtectedMemory(function->second, &replacement, sizeof replacement);
}

// Drops one reference and, with the last, the record. The import slots themselves are not changed,
// and an unknown name is ignored.
void ImportHook::release(const std::u16string& hookName, CriticalSection* moduleLock) {
  OptionalLock guard(moduleLock);
  auto& t = table();
  auto hook = t.find(hookName);
  if (hook == t.end()) return;
  if (hook->second.referenceCount <= 1)
    t.erase(hook);
  else
    --hook->second.referenceCount;
}

int32_t ImportHook::referenceCount(const std::u16string& hookName) {
  auto it = table().find(hookName);
  return it == table().end() ? 0 : it->second.referenceCount;
}
