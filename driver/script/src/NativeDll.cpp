/*
 * Loads a native library from a limited list of folders and calls its functions by name. The
 * constructor turns the name into candidate paths and keeps the first library that loads. After
 * that, api picks a function, the with methods collect arguments, and one of the call methods runs
 * it through invoke. As invoke forgets the function and the arguments, each call has to start with
 * api again. A missing library or function raises no error; the call is skipped and yields zero or
 * an empty Memory.
 */
#include "NativeDll.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <mutex>
#include <utility>

#include "PathUtil.h"
#include "StringUtil.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "windows.h"

namespace Native {
namespace {

std::mutex foldersLock;
// Guarded by foldersLock; null means that the default folders apply.
std::vector<std::u16string>* configuredFolders = nullptr;

std::u16string withSeparator(const std::u16string& folder) {
  return EnsureTrailingChar(NormalizeSeparators(folder, u'\\'), u'\\');
}

std::u16string ownModuleFolder() {
  Dl_info info{};
  // Asks the dynamic linker which loaded module contains this very function, and so finds the
  // folder of the running binary.
  if (!::dladdr(reinterpret_cast<void*>(&ownModuleFolder), &info) || !info.dli_fname) return {};
  std::u16string path = tesnav::windowsPath(info.dli_fname);
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

bool isFile(const std::u16string& path) {
  struct stat info;
  return ::stat(tesnav::nativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::u16string systemFolder() {
  WCHAR buffer[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
  // Zero means failure, and a length of MAX_PATH or more means that the buffer was too small; both
  // use the fallback below.
  if (length > 0 && length < MAX_PATH) return withSeparator(std::u16string(buffer, length));
  return withSeparator(tesnav::windowsPath(tesnav::rootSubfolder("Windows/System32")));
}

// The platform's loader (it also knows the system libraries it provides
// itself).
void* loadLibrary(const std::u16string& path, bool mustExist) {
  (void)mustExist;
  // The flag makes the loader look for the library's own dependencies in the library's folder
  // first; it expects a full path.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* findSymbol(void* library, const std::string& name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

void freeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool isAbsolute(const std::u16string& path) {
  if (!path.empty() && (path[0] == u'\\' || path[0] == u'/')) return true;
  // "C:x.dll" is relative to the current folder of that drive and does not count as absolute.
  return path.size() > 2 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

// The folder of a full path, with "\" separators and a trailing "\".
std::u16string folderOf(const std::u16string& path) {
  std::u16string normal = NormalizeSeparators(path, u'\\');
  size_t slash = normal.find_last_of(u'\\');
  // Without a separator, npos + 1 wraps to 0 and the result is empty.
  return normal.substr(0, slash + 1);
}

bool hasParentStep(const std::u16string& path) {
  // Separators on both sides let one search find ".." at the start, in the middle or at the end,
  // while a name such as "a..b" does not match.
  std::u16string normal = u"\\" + withSeparator(path);
  return normal.find(u"\\..\\") != std::u16string::npos;
}

// Each index turns into one int64_t parameter, so two arguments give int64_t (*)(int64_t,
// int64_t). Functions with floating-point parameters do not fit this scheme.
template <size_t... I>
int64_t callWith(void* function, const int64_t* a, std::index_sequence<I...>) {
  using Function = int64_t (*)(decltype(I, int64_t())...);
  return reinterpret_cast<Function>(function)(a[I]...);
}

template <size_t N>
int64_t callN(void* function, const int64_t* a) {
  return callWith(function, a, std::make_index_sequence<N>());
}

using Caller = int64_t (*)(void*, const int64_t*);
// Entry N of the table calls with N arguments, so the argument count can serve directly as the
// index.
template <size_t... N>
constexpr std::array<Caller, sizeof...(N)> makeCallers(std::index_sequence<N...>) {
  return {&callN<N>...};
}

}  // namespace

void Dll::setLibraryFolders(const std::vector<std::u16string>& folders) {
  std::lock_guard<std::mutex> guard(foldersLock);
  delete configuredFolders;
  configuredFolders = nullptr;
  if (folders.empty()) return;  // back to the defaults
  configuredFolders = new std::vector<std::u16string>();
  for (const std::u16string& folder : folders) configuredFolders->push_back(withSeparator(folder));
}

std::vector<std::u16string> Dll::libraryFolders() {
  std::lock_guard<std::mutex> guard(foldersLock);
  // Returns a copy, so callers can go through the list without holding the lock.
  if (configuredFolders) return *configuredFolders;
  std::vector<std::u16string> folders{systemFolder()};
  std::u16string own = ownModuleFolder();
  if (!own.empty()) folders.push_back(own);
  return folders;
}

std::vector<std::u16string> Dll::libraryCandidates(const std::string& name) {
  std::vector<std::u16string> candidates;
  std::u16string wide = AnsiToWide(name);
  if (wide.empty() || hasParentStep(wide)) return candidates;
  std::vector<std::u16string> folders = libraryFolders();
  // The colon sends "C:x.dll" into this branch too, where it is refused as not absolute.
  if (wide.find_first_of(u"\\/:") != std::u16string::npos) {
    // A path: only a full path into one of the allowed folders.
    if (!isAbsolute(wide)) return candidates;
    std::u16string folder = folderOf(wide);
    for (const std::u16string& allowed : folders)
      if (EqualsNoCase(folder, allowed)) {
        // With "C:\Tools\" allowed, "c:/tools/x.dll" gives "c:\tools\x.dll". A subfolder of an
        // allowed folder does not match.
        candidates.push_back(folder + wide.substr(wide.find_last_of(u"\\/") + 1));
        break;
      }
    return candidates;
  }
  for (const std::u16string& folder : folders) candidates.push_back(folder + wide);
  return candidates;
}

std::u16string Dll::resolveLibrary(const std::string& name) {
  // Takes the name as it stands; unlike the constructor, it does not try an added ".dll".
  for (const std::u16string& candidate : libraryCandidates(name))
    if (isFile(candidate)) return candidate;
  return {};
}

Dll::Dll(const std::string& name) {
  const std::u16string system = systemFolder();
  // The plain name is tried in every folder before the name with ".dll" is tried in the first one.
  for (const std::string& attempt : {name, name + ".dll"}) {
    for (const std::u16string& candidate : libraryCandidates(attempt)) {
      // The system folder may hold libraries the platform provides itself.
      bool inSystem = EqualsNoCase(folderOf(candidate), system);
      library_ = loadLibrary(candidate, !inSystem);
      if (library_) return;
    }
  }
}

Dll::~Dll() {
  if (library_) freeLibrary(library_);
}

Dll& Dll::api(const std::string& name) {
  if (!library_) return *this;
  std::string symbol = name;
  // Strings are passed as byte text, so the "A" form of a function is wanted: "MessageBoxW"
  // becomes "MessageBoxA". A plain "MessageBox" gets there by the second lookup below.
  if (!symbol.empty() && symbol.back() == 'W') symbol.back() = 'A';
  function_ = findSymbol(library_, symbol);
  if (!function_) function_ = findSymbol(library_, symbol + "A");
  return *this;
}

Dll& Dll::withNumber(int32_t value) {
  // Sign-extended to the full width: -1 fills all 64 bits.
  arguments_.push_back(static_cast<int64_t>(value));
  return *this;
}

Dll& Dll::withString(const std::string& text) {
  size_t position = arguments_.size();
  if (position < kMaxArguments) {
    // The argument is only an address, so the text is copied into the slot of the same position
    // and stays there until a later string takes that slot.
    texts_[position] = text;
    arguments_.push_back(static_cast<int64_t>(reinterpret_cast<uintptr_t>(texts_[position].c_str())));
  } else {
    // no slot is left; the call that follows is refused anyway
    arguments_.push_back(0);
  }
  return *this;
}

Dll& Dll::withPtr(const Memory& memory) {
  // Only the address is kept, not a share in the block, so the Memory must live until the call is
  // done.
  arguments_.push_back(static_cast<int64_t>(reinterpret_cast<uintptr_t>(memory.address())));
  return *this;
}

bool Dll::invoke(int64_t& result) {
  // One entry more than kMaxArguments, because a call without arguments needs one too.
  static const auto callers = makeCallers(std::make_index_sequence<kMaxArguments + 1>());
  result = 0;
  bool called = false;
  if (function_ && arguments_.size() <= kMaxArguments) {
    // A C++ exception from the foreign function ends the call with the
    // neutral result; a hardware fault inside it cannot be caught here and
    // ends the process.
    try {
      result = callers[arguments_.size()](function_, arguments_.data());
      called = true;
    } catch (...) {
      result = 0;
    }
  }
  // Done even when nothing was called, so leftover arguments cannot slip into the next call.
  arguments_.clear();
  function_ = nullptr;
  return called;
}

void Dll::call() {
  int64_t result;
  invoke(result);
}

uint32_t Dll::callByte() {
  int64_t result;
  // A function with a narrow result may leave anything in the upper bits, so they are cut off:
  // 0x1234 becomes 0x34.
  return invoke(result) ? static_cast<uint32_t>(result & 0xFF) : 0;
}

uint32_t Dll::callWord() {
  int64_t result;
  return invoke(result) ? static_cast<uint32_t>(result & 0xFFFF) : 0;
}

uint32_t Dll::callDword() {
  int64_t result;
  return invoke(result) ? static_cast<uint32_t>(result) : 0;
}

Memory Dll::callPtr() {
  int64_t result;
  if (!invoke(result)) return Memory();
  // The view does not own the address; how long it stays valid is up to the called library.
  return Memory::view(reinterpret_cast<void*>(static_cast<uintptr_t>(result)));
}

uint32_t lastError() { return GetLastError(); }

}  // namespace Native
