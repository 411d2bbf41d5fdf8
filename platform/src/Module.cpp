/*
 * Provides the Windows module calls on top of dlopen and dlsym. An HMODULE is the start address of
 * an object's lowest mapped segment, and that address is also the key of the record map.
 * loadModule resolves a name, opens the file, records it and runs its DllMain; FreeLibrary counts
 * references down and reverses this, and an exit handler detaches what is left. Objects that came
 * in another way, such as the program itself, are found through a cached list of the process's
 * loaded objects. One recursive loader lock guards the records and is held while DllMain functions
 * run.
 */
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Internal.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

using namespace tesnav::detail;

namespace {

// One record stands for one mapped module and owns a single dlopen reference, however often the
// module is loaded through these calls.
struct ModuleRecord {
  void* dl = nullptr;
  uintptr_t base = 0;
  std::string path;  // native, absolute
  // Loads not yet matched by FreeLibrary, counted apart from dlopen's own count; the module is
  // detached when it reaches zero.
  long references = 0;
  // Set through GetModuleHandleExW and not cleared again; FreeLibrary then leaves the module
  // loaded.
  bool pinned = false;
  // Cleared by DisableThreadLibraryCalls, after which thread notifications skip the module.
  bool threadCalls = true;
  PDLLMAIN entry = nullptr;    // its DllMain, if it exports one
  PDLLMAIN dllMain = nullptr;  // the same once DLL_PROCESS_ATTACH succeeded
  uint64_t sequence = 0;       // load order
};

// Recursive because a DllMain runs with the lock held and may itself load or free modules. The
// mutex is never destroyed, so static destructors can still take it during exit.
std::recursive_mutex& loaderLock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

// Use it with the loader lock held. Map nodes do not move, so a ModuleRecord pointer survives the
// insertion or removal of other modules, as when FreeLibrary calls a DllMain that frees another
// library.
std::map<uintptr_t, ModuleRecord>& modules() {
  static auto* m = new std::map<uintptr_t, ModuleRecord>;
  return *m;
}

// The loaded objects of the process: start of the lowest mapped segment, end
// of the highest, and the file name.
struct LoadedObject {
  uintptr_t base = 0;
  uintptr_t end = 0;
  std::string name;
};

using LoadedObjects = std::shared_ptr<const std::vector<LoadedObject>>;

// The loader's counts of objects mapped and unmapped so far: they move with
// every change of the process's objects.
std::pair<unsigned long long, unsigned long long> loaderCounts() {
  std::pair<unsigned long long, unsigned long long> counts{0, 0};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* data) {
        auto* c = static_cast<std::pair<unsigned long long, unsigned long long>*>(data);
        // A C library that passes a shorter structure has no counters; the counts then stay zero,
        // which loadedObjects takes as unknown.
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs))
          *c = {info->dlpi_adds, info->dlpi_subs};
        // The counters are process-wide, so the first object is enough and a non-zero result ends
        // the walk.
        return 1;
      },
      &counts);
  return counts;
}

LoadedObjects listLoadedObjects() {
  auto list = std::make_shared<std::vector<LoadedObject>>();
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        LoadedObject o;
        // Serves as the mark for an object without a loadable segment, which is skipped below.
        o.base = UINTPTR_MAX;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          uintptr_t start = info->dlpi_addr + ph.p_vaddr;
          // Mappings begin on a page boundary, so a segment at 0x401234 gives the base 0x401000.
          o.base = std::min(o.base, start & ~uintptr_t(0xFFF));
          o.end = std::max(o.end, static_cast<uintptr_t>(start + ph.p_memsz));
        }
        if (o.base == UINTPTR_MAX) return 0;
        // The main program is listed with an empty name. It is stored that way because programBase
        // recognises the program by it.
        o.name = info->dlpi_name ? info->dlpi_name : "";
        static_cast<std::vector<LoadedObject>*>(data)->push_back(o);
        return 0;
      },
      list.get());
  return list;
}

// The list is made again only when the process mapped or unmapped an object
// since it was last made (every symbol lookup asks which object holds it).
LoadedObjects loadedObjects() {
  // Never destroyed: modules are still looked up while the process exits.
  struct Kept {
    // Separate from the loader lock, since address lookups also run without that one.
    std::mutex lock;
    LoadedObjects list;
    std::pair<unsigned long long, unsigned long long> counts{0, 0};
  };
  static Kept* kept = new Kept;
  // Taken before the list is made: an object mapped in between makes the next call see different
  // counts and rebuild. Read afterwards, the counts could vouch for a list that lacks it.
  const auto counts = loaderCounts();
  std::lock_guard<std::mutex> guard(kept->lock);
  if (!kept->list || counts != kept->counts || counts.first == 0) {
    kept->list = listLoadedObjects();
    kept->counts = counts;
  }
  // The shared pointer lets a caller go on iterating its snapshot while another thread replaces
  // the list.
  return kept->list;
}

std::string programPath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// Finds the object whose range, end excluded, holds the address; gaps between its segments count
// as inside. An empty name is replaced by the program's path in the copy handed out.
bool objectAt(uintptr_t address, LoadedObject& found) {
  const LoadedObjects objects = loadedObjects();
  for (auto& o : *objects) {
    if (address >= o.base && address < o.end) {
      found = o;
      if (found.name.empty()) found.name = programPath();
      return true;
    }
  }
  return false;
}

// A dlopen handle is not an address in the module, so the link map's name is matched against the
// object list. Zero means no base was found, and loadModule then rejects the file.
uintptr_t baseOf(void* dl) {
  link_map* map = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) return 0;
  const LoadedObjects objects = loadedObjects();
  for (auto& o : *objects) {
    if (o.name == map->l_name) return o.base;
  }
  // Fall back on an address inside the object.
  LoadedObject o;
  if (map->l_ld && objectAt(reinterpret_cast<uintptr_t>(map->l_ld), o)) return o.base;
  return 0;
}

// The platform library, which stands for the system DLLs.
uintptr_t platformBase() {
  // The address of this function lies inside the platform library, so looking up its owner yields
  // the library's base without knowing its file name. The result is computed once.
  static uintptr_t base = [] {
    LoadedObject o;
    return objectAt(reinterpret_cast<uintptr_t>(&platformBase), o) ? o.base : 0;
  }();
  return base;
}

const char16_t* const kSystemModules[] = {
    u"kernel32.dll", u"kernelbase.dll", u"ntdll.dll",    u"advapi32.dll", u"user32.dll",  u"gdi32.dll",
    u"shell32.dll",  u"shlwapi.dll",    u"ole32.dll",    u"comctl32.dll", u"uxtheme.dll", u"wtsapi32.dll",
    u"psapi.dll",    u"winspool.drv",   u"imagehlp.dll", u"version.dll",  u"userenv.dll", u"secur32.dll",
    u"hhctrl.ocx",   u"comdlg32.dll",   u"msvcrt.dll",   u"dbghelp.dll",  u"msvfw32.dll", u"winmm.dll"};

// Holds lower-case base names without duplicates; both functions that touch it take the loader
// lock.
std::vector<std::u16string>& switchedOffModules() {
  static std::vector<std::u16string> names;
  return names;
}

bool unavailableModule(const std::u16string& baseName) {
  return systemModuleUnavailable(baseName) || systemModuleSwitchedOff(baseName);
}

// Accepts both kinds of slash: C:\a/b.dll gives b.dll, and a path ending in a slash gives an empty
// name.
std::u16string baseName(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The name is lowered before the comparison, so entries in the table must be lower case to match.
// Any folder part is ignored.
bool isSystemModuleName(const std::u16string& name) {
  std::u16string lower = lowerAscii(baseName(name));
  for (auto* known : kSystemModules)
    if (lower == known) return true;
  return false;
}

// Follows the Windows rule: foo becomes foo.dll, a final dot asks for no extension so foo. becomes
// foo, and foo.ocx stays. The test uses the base name, so the dot in lib.v2\foo does not count.
std::u16string withExtension(const std::u16string& name) {
  std::u16string base = baseName(name);
  if (!base.empty() && base.back() == u'.') return name.substr(0, name.size() - 1);
  if (base.find(u'.') == std::u16string::npos) return name + u".dll";
  return name;
}

bool isFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// dlerror gives text and no code, so the cause is read from the loader's wording. A missing
// dependency is reported as a missing module too; unknown wording or a null message falls through
// to a bad image.
DWORD errorFromDlerror(const char* message) {
  std::string m = message ? message : "";
  if (m.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
  if (m.find("cannot open shared object") != std::string::npos) return ERROR_MOD_NOT_FOUND;
  if (m.find("No such file") != std::string::npos) return ERROR_MOD_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

ModuleRecord* recordOf(uintptr_t base) {
  auto it = modules().find(base);
  return it == modules().end() ? nullptr : &it->second;
}

// Sets temporary when the handle was opened just for this call and the caller has to dlclose it; a
// recorded module's handle belongs to its record. RTLD_NOLOAD takes a reference to an object
// already present and maps nothing new.
void* dlHandleOf(uintptr_t base, bool& temporary) {
  temporary = false;
  if (auto* r = recordOf(base)) return r->dl;
  const LoadedObjects objects = loadedObjects();
  for (auto& o : *objects) {
    if (o.base != base) continue;
    temporary = true;
    return dlopen(o.name.empty() ? nullptr : o.name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  }
  return nullptr;
}

std::string moduleFileName(uintptr_t base) {
  if (auto* r = recordOf(base)) return r->path;
  const LoadedObjects objects = loadedObjects();
  for (auto& o : *objects) {
    if (o.base == base) return o.name.empty() ? programPath() : o.name;
  }
  return {};
}

uintptr_t programBase() {
  const LoadedObjects objects = loadedObjects();
  for (auto& o : *objects)
    if (o.name.empty()) return o.base;
  return 0;
}

HMODULE toModule(uintptr_t base) { return reinterpret_cast<HMODULE>(base); }

// Set once the process has begun to exit. A module freed from then on is
// detached but left mapped, as the system leaves the images of an ending
// process in place: its static objects are destroyed with every other
// module's, and the process's end unmaps it with the rest.
bool& processExiting() {
  static bool exiting = false;  // read and set under the loader lock
  return exiting;
}

// At process exit every module still loaded gets DLL_PROCESS_DETACH (with a
// non-null reserved pointer, as Windows passes it), the last loaded first.
// Registered again after each load, so that it runs before the static
// destructors of the modules loaded so far. A module's detach may free
// another module (a library it holds): that one is detached there and then,
// so each is looked up again by its base before it is called.
void detachAtExit() {
  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  processExiting() = true;
  // Copied out first because a DllMain called below may free modules and so erase entries from the
  // map.
  std::vector<std::pair<uint64_t, uintptr_t>> order;  // (load order, base)
  for (auto& [base, record] : modules())
    if (record.dllMain) order.emplace_back(record.sequence, base);
  // Reverse iterators sort in descending order, so modules with sequences 1, 2 and 3 are detached
  // as 3, 2, 1.
  std::sort(order.rbegin(), order.rend());
  for (const auto& [sequence, base] : order) {
    ModuleRecord* record = recordOf(base);
    // The sequence tells apart a module freed meanwhile and another one since mapped at the same
    // base.
    if (!record || record->sequence != sequence || !record->dllMain) continue;
    PDLLMAIN entry = record->dllMain;
    // Cleared before the call, so neither a nested FreeLibrary nor a further run of this handler,
    // which is registered once per attach, detaches the module twice.
    record->dllMain = nullptr;
    entry(toModule(base), DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
  }
}

uint64_t nextSequence() {
  static uint64_t sequence = 0;
  return ++sequence;
}

// Calls DllMain(DLL_PROCESS_ATTACH); FALSE is answered by DLL_PROCESS_DETACH.
bool attach(uintptr_t base) {
  PDLLMAIN entry = recordOf(base)->entry;
  if (!entry(toModule(base), DLL_PROCESS_ATTACH, nullptr)) {
    entry(toModule(base), DLL_PROCESS_DETACH, nullptr);
    return false;
  }
  // Looked up again because DllMain ran in between and may have changed the map. Setting dllMain
  // after success keeps thread and exit notifications away from a module that has not finished
  // attaching.
  if (auto* record = recordOf(base)) record->dllMain = entry;
  atexit(detachAtExit);
  return true;
}

// Data and resource loads run no DllMain (as on Windows); a later ordinary
// load of the same module attaches it then.
HMODULE loadModule(const std::u16string& requested, DWORD flags) {
  const bool dataOnly = (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                                  LOAD_LIBRARY_AS_IMAGE_RESOURCE | DONT_RESOLVE_DLL_REFERENCES)) != 0;
  if (requested.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string name = withExtension(requested);
  // A drive prefix counts as a folder even without a slash, so C:foo.dll is not searched for in
  // the folders below.
  bool hasFolder = name.find_first_of(u"\\/") != std::u16string::npos || (name.size() > 1 && name[1] == u':');
  std::string path;
  if (hasFolder) {
    path = hostPath(name);
  } else {
    // The first regular file found wins: the program's folder, then System32, then Windows under
    // the root. A real file therefore takes precedence over the platform library of the same
    // system name.
    std::vector<std::string> folders = {folderOf(programPath()), tesnav::rootFolder() + "/Windows/System32",
                                        tesnav::rootFolder() + "/Windows"};
    for (auto& folder : folders) {
      std::string candidate = folder + "/" + tesnav::utf8FromUtf16(name);
      if (isFile(candidate)) {
        path = candidate;
        break;
      }
    }
  }
  if (path.empty() || !isFile(path)) {
    // Reached for full paths too, so a System32 path to user32.dll with no file behind it still
    // resolves to the platform library.
    if (isSystemModuleName(name)) {
      if (unavailableModule(lowerAscii(baseName(name)))) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
      }
      // No record or reference is made; FreeLibrary accepts this handle because it is the base of
      // a loaded object.
      return toModule(platformBase());
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::error_code ec;
  // An absolute path contains a slash, so dlopen opens exactly this file and does not search its
  // library path. It is also the form that full-path lookups compare with.
  path = std::filesystem::absolute(path, ec).lexically_normal().string();

  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  // Clears an older message so that the one read after a failure belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes a missing symbol fail here, where it can be reported, and not at a later call.
  // RTLD_LOCAL keeps the module's symbols from resolving references in modules loaded afterwards.
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    const char* message = dlerror();
    DWORD error = errorFromDlerror(message);
    if (getenv("TESNAV_DEBUG")) fprintf(stderr, "LoadLibrary %s: %s\n", path.c_str(), message ? message : "");
    SetLastError(error);
    return nullptr;
  }
  uintptr_t base = baseOf(dl);
  if (base == 0) {
    dlclose(dl);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  // Matching by base catches a file already loaded under another spelling or through a link.
  if (auto* existing = recordOf(base)) {
    dlclose(dl);  // the record holds its own reference
    ++existing->references;
    // An entry without dllMain marks a module so far loaded as data, which the first ordinary load
    // attaches. If that fails, just the reference added here is taken back and the data load stays
    // valid.
    if (!dataOnly && existing->entry && !existing->dllMain && !attach(base)) {
      --existing->references;
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return toModule(base);
  }
  ModuleRecord record;
  record.dl = dl;
  record.base = base;
  record.path = path;
  record.references = 1;
  record.sequence = nextSequence();
  void* entry = dlsym(dl, "DllMain");
  // dlsym also searches the module's dependencies, so a DllMain that lies in another object is not
  // taken as this module's entry.
  LoadedObject owner;
  if (entry && objectAt(reinterpret_cast<uintptr_t>(entry), owner) && owner.base == base)
    record.entry = reinterpret_cast<PDLLMAIN>(entry);
  // Stored before attaching so that DllMain can already use its own handle, for example to ask for
  // its file name.
  modules()[base] = record;
  if (!dataOnly && record.entry && !attach(base)) {
    modules().erase(base);
    dlclose(dl);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return toModule(base);
}

// Returns the length without the terminator, or size when the text was cut. For a 10-character
// value, size 11 copies it all and returns 10; size 10 copies 9 characters and a terminator,
// returns 10 and sets ERROR_INSUFFICIENT_BUFFER.
DWORD copyTruncated(const std::u16string& value, LPWSTR buffer, DWORD size) {
  if (size == 0 || !buffer) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (value.size() < size) {
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(value.size());
  }
  std::copy(value.begin(), value.begin() + (size - 1), buffer);
  buffer[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

// With a folder the whole native path must match exactly; a bare name is compared by its last
// component without regard to ASCII case. Recorded modules are tried first, then the other loaded
// objects, then the system names for bare names. Zero means not found.
uintptr_t findModuleByName(const std::u16string& rawName) {
  std::u16string name = withExtension(rawName);
  bool hasFolder = name.find_first_of(u"\\/") != std::u16string::npos;
  std::string wanted = hasFolder ? tesnav::nativePath(name) : std::string();
  std::u16string wantedBase = lowerAscii(baseName(name));
  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  for (auto& [base, record] : modules()) {
    if (hasFolder ? record.path == wanted : lowerAscii(baseName(tesnav::utf16FromUtf8(record.path))) == wantedBase)
      return base;
  }
  const LoadedObjects objects = loadedObjects();
  for (auto& o : *objects) {
    if (o.name.empty()) continue;
    if (hasFolder ? o.name == wanted : lowerAscii(baseName(tesnav::utf16FromUtf8(o.name))) == wantedBase) return o.base;
  }
  if (!hasFolder && isSystemModuleName(name) && !unavailableModule(wantedBase)) return platformBase();
  return 0;
}

}  // namespace

namespace tesnav::detail {

void deliverThreadNotification(DWORD reason) {
  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  // The list is copied before calling out, since a DllMain may load or free modules and upset an
  // iteration over the map.
  std::vector<std::pair<uintptr_t, PDLLMAIN>> entries;
  for (auto& [base, record] : modules())
    if (record.dllMain && record.threadCalls) entries.emplace_back(base, record.dllMain);
  for (auto& [base, entry] : entries) {
    // Skips a module that an earlier notification in this round has freed.
    if (recordOf(base)) entry(toModule(base), reason, nullptr);
  }
}

void setSystemModuleSwitchedOff(const std::u16string& baseName, bool off) {
  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  auto& names = switchedOffModules();
  const std::u16string key = lowerAscii(baseName);
  // Removing the name first makes switching off twice leave one entry, and is all that switching
  // on needs.
  names.erase(std::remove(names.begin(), names.end(), key), names.end());
  if (off) names.push_back(key);
}

bool systemModuleSwitchedOff(const std::u16string& baseName) {
  // loadModule gets here without the lock and findModuleByName with it, which the recursive mutex
  // allows.
  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  const auto& names = switchedOffModules();
  return std::find(names.begin(), names.end(), lowerAscii(baseName)) != names.end();
}

}  // namespace tesnav::detail

extern "C" {

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return loadModule(fileName, flags);
}

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

HMODULE LoadLibraryA(LPCSTR fileName) { return LoadLibraryExA(fileName, nullptr, 0); }

HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE reserved, DWORD flags) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string wide = fromAnsi(fileName);
  return LoadLibraryExW(wide.c_str(), reserved, flags);
}

extern "C" __attribute__((visibility("hidden"))) void tesnavForgetModuleImage(HMODULE module);

BOOL FreeLibrary(HMODULE module) {
  uintptr_t base = reinterpret_cast<uintptr_t>(module);
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  ModuleRecord* record = recordOf(base);
  if (!record) {
    LoadedObject o;
    if (objectAt(base, o) && o.base == base) return TRUE;  // not loaded by us: nothing to count
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The pinned test comes first, so freeing a pinned module does not even change its count.
  if (record->pinned || --record->references > 0) return TRUE;
  // The null reserved pointer tells DllMain that this is an explicit unload; detachAtExit passes a
  // non-null one.
  if (record->dllMain) record->dllMain(module, DLL_PROCESS_DETACH, nullptr);
  tesnavForgetModuleImage(module);
  // Kept aside because erasing the record destroys its copy of the handle.
  void* dl = record->dl;
  modules().erase(base);
  if (!processExiting()) dlclose(dl);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  // Lookup by ordinal is answered as not found, because dlsym needs a name; the value must not be
  // read as a string.
  if (!procName || IS_INTRESOURCE(procName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  uintptr_t base = module ? reinterpret_cast<uintptr_t>(module) : programBase();
  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  bool temporary;
  void* dl = dlHandleOf(base, temporary);
  if (!dl) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* symbol = dlsym(dl, procName);
  // Gives back the reference taken for the lookup; the object stays mapped through the references
  // that loaded it.
  if (temporary) dlclose(dl);
  LoadedObject owner;
  // dlsym can return a symbol from a dependency. Requiring the owner to have this base means a
  // module does not appear to export, say, a C library function it merely uses.
  if (!symbol || !objectAt(reinterpret_cast<uintptr_t>(symbol), owner) || owner.base != base) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::string path;
  if (!module) {
    path = programPath();
  } else {
    std::lock_guard<std::recursive_mutex> lock(loaderLock());
    path = moduleFileName(reinterpret_cast<uintptr_t>(module));
  }
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return copyTruncated(tesnav::windowsPath(path), fileName, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  // The full path is fetched wide first, because truncation has to be measured on the converted
  // text, whose length can differ. The result then follows the same rules as copyTruncated.
  std::u16string wide(32768, u'\0');
  DWORD n = GetModuleFileNameW(module, &wide[0], static_cast<DWORD>(wide.size()));
  if (n == 0) return 0;
  wide.resize(n);
  std::string narrow = toAnsi(wide);
  if (size == 0 || !fileName) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (narrow.size() < size) {
    std::copy(narrow.begin(), narrow.end(), fileName);
    fileName[narrow.size()] = 0;
    return static_cast<DWORD>(narrow.size());
  }
  std::copy(narrow.begin(), narrow.begin() + (size - 1), fileName);
  fileName[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

// Adds no reference, so the handle stays valid only as long as something else keeps the module
// loaded.
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return toModule(programBase());
  uintptr_t base = findModuleByName(moduleName);
  if (!base) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return toModule(base);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return GetModuleHandleW(nullptr);
  std::u16string wide = fromAnsi(moduleName);
  return GetModuleHandleW(wide.c_str());
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleNameOrAddress, HMODULE* module) {
  // Pinning and leaving the count unchanged contradict each other. The output is set to null here
  // and on later failures, so callers never see a stale handle.
  if (!module || ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))) {
    if (module) *module = nullptr;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  uintptr_t base = 0;
  // With this flag the argument is an address inside a module and must not be read as text.
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    LoadedObject o;
    if (objectAt(reinterpret_cast<uintptr_t>(moduleNameOrAddress), o)) base = o.base;
  } else if (!moduleNameOrAddress) {
    base = programBase();
  } else {
    base = findModuleByName(moduleNameOrAddress);
  }
  if (!base) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  // An object without a record has no count to change; its handle is returned all the same.
  if (auto* record = recordOf(base)) {
    if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN)
      record->pinned = true;
    else if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
      ++record->references;
  }
  *module = toModule(base);
  return TRUE;
}

// Succeeds for a handle without a record too, since such a module gets no notifications from here.
BOOL DisableThreadLibraryCalls(HMODULE module) {
  std::lock_guard<std::recursive_mutex> lock(loaderLock());
  if (auto* record = recordOf(reinterpret_cast<uintptr_t>(module))) record->threadCalls = false;
  return TRUE;
}

// Checks that the named source and manifest exist and then returns a shared token. No context is
// built, which is why the activation and release calls below have nothing to do.
HANDLE CreateActCtxW(PCACTCTXW actCtx) {
  if (!actCtx || actCtx->cbSize < sizeof(ACTCTXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool fromModule = (actCtx->dwFlags & ACTCTX_FLAG_HMODULE_VALID) != 0;
  const bool fromResource = (actCtx->dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) != 0;
  // The source file (a module, or a manifest file) must be there.
  if (!fromModule && actCtx->lpSource && !isFile(hostPath(actCtx->lpSource))) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A manifest taken from a module's resources must be there: the module
  // given, or the source file read as data.
  if (fromResource) {
    HMODULE module = fromModule ? actCtx->hModule : nullptr;
    // Loading as data keeps the module's DllMain from running just to look at its resources; the
    // reference is given back right after the search, whether or not the manifest was found.
    if (!fromModule && actCtx->lpSource) module = LoadLibraryExW(actCtx->lpSource, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    const bool found = module && FindResourceW(module, actCtx->lpResourceName, MAKEINTRESOURCEW(24));
    if (!fromModule && module) FreeLibrary(module);
    if (!found) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  // The address serves as a non-null handle shared by all contexts.
  static int context;
  return &context;
}

void AddRefActCtx(HANDLE) {}
void ReleaseActCtx(HANDLE) {}

BOOL ActivateActCtx(HANDLE, ULONG_PTR* cookie) {
  // Gives callers a non-zero cookie to hand back; DeactivateActCtx does not look at it.
  if (cookie) *cookie = 1;
  return TRUE;
}

BOOL DeactivateActCtx(DWORD, ULONG_PTR) { return TRUE; }

}  // extern "C"
