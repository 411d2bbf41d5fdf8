/*
 * Manages the folders in which the driver keeps files per printer, from creation to removal.
 * PrepareLocalStorage gives a printer its folder and records the name in the printer's data;
 * DeleteObsoleteLocalStorage later compares those names with the folders on disk and deletes the
 * ones no printer claims. StartLocalStorageCleanUp runs that comparison on a thread counted in
 * g_cleanUps, and WaitForLocalStorageCleanUps must return true before the module is unloaded.
 * HandleDriverEvent ties preparation and removal to the spooler's driver events.
 */
#include "LocalStorageFolders.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "CriticalSection.h"
#include "DefaultUserSettings.h"
#include "FolderTree.h"
#include "LocalStorage.h"
#include "PrinterHandle.h"
#include "RandomIdGenerator.h"
#include "RegistoryAccess.h"
#include "SecurityDescriptor.h"
#include "SharedFile.h"
#include "StringUtil.h"
#include "windows.h"
#include "winspool.h"
#include "compstui.h"

namespace {

const char16_t kCommonLevel[] = u"_common";
const char16_t kMarkerFile[] = u"do_not_delete_folders";
const char16_t kSetupEvent[] = u"DeleteObsoleterLocalStorageThread:Setup";

bool IsPlainFolderName(const std::u16string& name) { return IsPlainFileName(name); }

std::u16string DriverFolder(const std::u16string& driverName) {
  return LocalStorage::buildFolder(driverName, u"", true);
}

// The thread owns this block, but lock is only borrowed and has to outlive the pass.
struct CleanUpParameters {
  std::u16string driverName;
  CriticalSection* lock = nullptr;
  bool onlyEmpty = true;
  HANDLE setupEvent = nullptr;
};

// The clean-up threads of this module. A thread still runs the module's code
// after it counted its pass done, so the threads are joined, not only
// counted, before the module may go.
struct CleanUpThreads {
  std::mutex mutex;
  std::condition_variable passDone;
  int atWork = 0;                    // passes not yet done
  std::vector<std::thread> started;  // joined once no pass is at work
  // Destroying a std::thread that is still joinable ends the process, hence the detach.
  ~CleanUpThreads() {
    // A pass that outlasted the last wait is left to end on its own.
    for (std::thread& thread : started)
      if (thread.joinable()) thread.detach();
  }
};
CleanUpThreads g_cleanUps;

// Joins the threads started so far, all of whose passes are done; `guard`
// holds g_cleanUps.mutex and holds it again on return.
void JoinDoneThreads(std::unique_lock<std::mutex>& guard) {
  std::vector<std::thread> done;
  // Swapping the list out means no two callers join the same thread, and the mutex can be free
  // during the joins so that other calls are not held up.
  done.swap(g_cleanUps.started);
  guard.unlock();
  for (std::thread& thread : done) thread.join();
  guard.lock();
}

void CleanUpThread(std::unique_ptr<CleanUpParameters> parameters) {
  if (parameters->setupEvent) {
    SetEvent(parameters->setupEvent);
    const std::u16string mutexName =
        u"DeleteObsoleterLocalStorageThread:" + ReplaceAll(parameters->driverName, u"\\", u"/");
    HANDLE mutex = nullptr;
    try {
      // The mutex is never waited on; its mere existence marks a pass for this driver, and a
      // second pass that finds it does nothing. Backslashes were replaced in the name because
      // Windows reads them as namespace separators. GetLastError has to follow at once, before
      // another call changes it.
      mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
      const bool running = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
      if (!running) DeleteObsoleteLocalStorage(parameters->driverName, parameters->lock, parameters->onlyEmpty);
    } catch (...) {
    }
    if (mutex) CloseHandle(mutex);
  }
  // Freed before the pass is counted done, so that nothing of it is left when a waiter goes on. An
  // exception can't skip the count, as the catch above swallows it; leaving the thread function,
  // it would end the process.
  parameters.reset();
  {
    std::lock_guard<std::mutex> guard(g_cleanUps.mutex);
    --g_cleanUps.atWork;
  }
  g_cleanUps.passDone.notify_all();
}

}  // namespace

// Replaces the file's content while holding the path's lock. The old content is gone once the file
// is opened, so a failed write does not bring it back. Windows applies the access list only when
// the file is created, not when it already exists.
bool WriteFileLocked(const std::u16string& path, const std::vector<uint8_t>& bytes,
                     const std::vector<AceEntry>* access) {
  PathLock lock(path);
  if (!lock.held()) return false;
  const size_t slash = path.find_last_of(u"\\/");
  if (slash != std::u16string::npos) SharedFile::createDirectories(path.substr(0, slash + 1));
  PSECURITY_DESCRIPTOR descriptor = access ? BuildSecurityDescriptor(*access) : nullptr;
  SECURITY_ATTRIBUTES attributes = {};
  attributes.nLength = sizeof(attributes);
  attributes.lpSecurityDescriptor = descriptor;
  attributes.bInheritHandle = TRUE;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, descriptor ? &attributes : nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (descriptor) FreeSecurityDescriptor(descriptor);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  // No bytes means an empty file, which counts as success; the marker file is written this way.
  if (!bytes.empty()) {
    DWORD count = 0;
    written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) && count == bytes.size();
  }
  CloseHandle(file);
  return written;
}

// Returns the name of the printer's folder. Without a printer it only sets up the driver's folder
// and marker and returns an empty string, which is how HandleDriverEvent uses it.
std::u16string PrepareLocalStorage(const std::u16string& driverName, PrinterHandle* printer, CriticalSection* lock) {
  if (driverName.empty()) return u"";
  const std::u16string root = LocalStorage::buildFolder(u"", u"", true);
  if (!SharedFile::isDirectory(root)) SharedFile::createDirectories(root);
  const std::u16string driverFolder = DriverFolder(driverName);
  const std::u16string marker = driverFolder + kMarkerFile;
  if (!SharedFile::exists(marker)) {
    std::vector<AceEntry> access(2);
    access[0].kind = kAceLocalSystem;
    access[0].accessMask = GENERIC_ALL;
    access[1].kind = kAceAdministrators;
    access[1].accessMask = GENERIC_ALL;
    WriteFileLocked(marker, {}, &access);
    SetFileAttributesW(marker.c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
  if (!printer) return u"";

  // A printer keeps its folder across initialisations (driver upgrades).
  std::u16string name = ReadPrinterDirectoryName(printer, lock);
  // The recorded name is reused only while its folder still exists; otherwise the printer gets a
  // new one. The record holds the plain name, and escaping is applied wherever it becomes part of
  // a path.
  if (name.empty() || !IsPlainFolderName(name) || !SharedFile::isDirectory(driverFolder + EscapeFileName(name))) {
    RandomIdGenerator generator;
    name = generator.generate();
    while (SharedFile::isDirectory(driverFolder + EscapeFileName(name))) name += generator.generate().substr(0, 1);
    RegistoryAccess registry(printer, lock, u"PrinterDriverData");
    registry.setPrinterDataValue(u"PrinterDirectoryName", name, u"common_scope");
  }
  LocalStorage::buildFolder(driverName, name, true);
  LocalStorage::buildFolder(driverName, kCommonLevel, true);
  return name;
}

void RemoveLocalStorageFolder(const std::u16string& driverName, const std::u16string& printerDirectoryName) {
  // With an empty driver name the path would not name a driver's folder, so nothing is deleted. An
  // empty printer name, in contrast, removes the whole folder of the driver with all its printers.
  if (driverName.empty()) return;
  const std::u16string driverFolder = LocalStorage::buildFolder(u"", u"", true) + EscapeFileName(driverName) + u"\\";
  if (printerDirectoryName.empty()) {
    DeleteFolderTree(driverFolder);
    return;
  }
  if (!IsPlainFolderName(printerDirectoryName)) return;
  DeleteFolderTree(driverFolder + EscapeFileName(printerDirectoryName) + u"\\");
}

void DeleteObsoleteLocalStorage(const std::u16string& driverName, CriticalSection* lock, bool onlyEmpty) {
  if (driverName.empty()) return;
  const std::u16string driverFolder = LocalStorage::buildFolder(u"", u"", true) + EscapeFileName(driverName) + u"\\";
  std::vector<FolderEntry> candidates;
  // Folders are listed before the printers are, so a folder made for a printer added meanwhile is
  // not among the candidates.
  for (const FolderEntry& entry : ListFolder(driverFolder)) {
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) candidates.push_back(entry);
  }

  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0, count = 0;
  // This call only asks for the buffer size. Zero means there is nothing to compare with, and the
  // pass ends without deleting.
  EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return;
  // The strings in these records lie in buffer too, so it must live as long as they are used.
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());

  std::set<std::u16string> inUse = {kCommonLevel};
  for (DWORD i = 0; i < count; ++i) {
    if (!printers[i].pDriverName || driverName != printers[i].pDriverName || !printers[i].pPrinterName) continue;
    std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(printers[i].pPrinterName, 0);
    const std::u16string name = printer ? ReadPrinterDirectoryName(printer.get(), lock) : std::u16string();
    // An unreadable printer might own any folder: without the only-empty
    // rule its users' files would be lost, so the pass stops.
    if (name.empty() && !onlyEmpty) return;
    // Escaped, because the set is compared with folder names as they stand on disk.
    if (!name.empty()) inUse.insert(EscapeFileName(name));
  }
  for (const FolderEntry& candidate : candidates) {
    if (inUse.count(candidate.name)) continue;
    const std::u16string folder = driverFolder + candidate.name + u"\\";
    // Links go even under the only-empty rule, without a look at what they lead to.
    if (candidate.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      DeleteFolderTree(folder);  // removes the link only
      continue;
    }
    if (onlyEmpty && !IsFolderEmpty(folder)) continue;
    DeleteFolderTree(folder);
  }
}

// Returns once the thread has reported that it runs, or after ten seconds; it does not wait for
// the pass itself.
void StartLocalStorageCleanUp(const std::u16string& driverName, CriticalSection* lock, bool onlyEmpty) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kSetupEvent);
  if (!event) return;
  auto parameters = std::make_unique<CleanUpParameters>();
  parameters->driverName = driverName;
  parameters->lock = lock;
  parameters->onlyEmpty = onlyEmpty;
  parameters->setupEvent = event;
  bool started = true;
  {
    std::unique_lock<std::mutex> guard(g_cleanUps.mutex);
    // Finished threads are joined here so that the list does not grow with each call.
    if (g_cleanUps.atWork == 0) JoinDoneThreads(guard);
    // Counted before the thread exists, so a waiter can't see zero while a pass is about to begin;
    // the count is taken back if the thread can't be started.
    ++g_cleanUps.atWork;
    try {
      g_cleanUps.started.emplace_back(CleanUpThread, std::move(parameters));
    } catch (...) {
      --g_cleanUps.atWork;
      started = false;
    }
  }
  if (started) WaitForSingleObject(event, 10000);
  CriticalSection::lock(lock);
  ResetEvent(event);
  CloseHandle(event);
  CriticalSection::unlock(lock);
}

// False means a pass was still at work when the time ran out, and its thread has not been joined.
bool WaitForLocalStorageCleanUps(uint32_t milliseconds) {
  std::unique_lock<std::mutex> guard(g_cleanUps.mutex);
  if (!g_cleanUps.passDone.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                    [] { return g_cleanUps.atWork == 0; }))
    return false;
  JoinDoneThreads(guard);
  return true;
}

// Exceptions must not reach the spooler, so they become FALSE. Events other than these two return
// TRUE without action, and a missing name stays empty, which both calls below ignore.
int HandleDriverEvent(uint32_t event, uint32_t level, const void* driverInfo) {
  try {
    std::u16string driverName;
    if (driverInfo && level >= 1 && level <= 3) {
      // DRIVER_INFO_1 holds the name first; DRIVER_INFO_2/3 after cVersion.
      const char16_t* name = level == 1 ? static_cast<const DRIVER_INFO_1W*>(driverInfo)->pName
                                        : static_cast<const DRIVER_INFO_2W*>(driverInfo)->pName;
      if (name) driverName = name;
    }
    if (event == DRIVER_EVENT_INITIALIZE) {
      PrepareLocalStorage(driverName, nullptr, nullptr);
    } else if (event == DRIVER_EVENT_DELETE) {
      RemoveLocalStorageFolder(driverName, u"");
    }
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
