/*
 * Produces start and end commands for print jobs through a generator DLL that is loaded at the
 * first request. library_ is set only after the exports are bound and the generator is created, so
 * it doubles as the sign that everything is ready. Command buffers come from the DLL and go back
 * to it through releaseCommand. The destructor finalizes the generator and unloads the DLL.
 */
#include "JobTicketWrapper.h"

#include <new>

#include "BoundDll.h"
#include "JobProtection.h"
#include "ModuleConfig.h"

std::unique_ptr<JobTicketWrapper> CreateJobTicketWrapper(HMODULE module, CriticalSection* lock,
                                                         const std::u16string& driverName,
                                                         const std::u16string& printerLocalFolderName) {
  if (!module || !lock || driverName.empty() || printerLocalFolderName.empty()) return nullptr;
  try {
    return std::unique_ptr<JobTicketWrapper>(new (std::nothrow)
                                                 JobTicketWrapper(module, lock, driverName, printerLocalFolderName));
  } catch (...) {
    return nullptr;
  }
}

JobTicketWrapper::~JobTicketWrapper() { unload(); }

// All four exports are required; with one missing the DLL is not used.
bool JobTicketWrapper::bindExports(const DllFile& library) {
  bound_.initialize = library.function<TJT_initializeFn>("TJT_initialize");
  bound_.finalize = library.function<TJT_finalizeFn>("TJT_finalize");
  bound_.createCommand = library.function<TJT_createCommandFn>("TJT_createCommand");
  bound_.releaseCommand = library.function<TJT_releaseCommandFn>("TJT_releaseCommand");
  return bound_.initialize && bound_.finalize && bound_.createCommand && bound_.releaseCommand;
}

bool JobTicketWrapper::ensureLoaded() {
  if (library_) return true;
  try {
    std::u16string path = GetModuleConfigPath(module_, u"JobTicket_DllName", u"gr_scope");
    if (path.empty()) return false;
    std::unique_ptr<DllFile> library = DllFile::create(path);
    if (!library) return false;
    if (bindExports(*library)) {
      // The strings belong to the wrapper, but this array lives only for this attempt to load.
      const WCHAR* names[2] = {driverName_.c_str(), folderName_.c_str()};
      bound_.generator = bound_.initialize(module_, lock_, names);
      if (bound_.generator) {
        // Done last, because a library_ set earlier would make the next call skip a setup that had
        // failed.
        library_ = std::move(library);
        return true;
      }
    }
  } catch (...) {
  }
  // Nothing stays bound: the next request starts again from the ini.
  bound_ = Bound{};
  return false;
}

void JobTicketWrapper::unload() {
  // The finalizer is passed along as a callback because it needs the DLL's code and the bound
  // pointers still in place.
  unloadBound(library_, bound_, [this] {
    if (bound_.generator && bound_.finalize) bound_.finalize(bound_.generator);
  });
}

// Null with an empty refusal_ means no command was made. Null with length -1 and a text in
// refusal_ means that the job asked for protection and the generator could not be loaded, so it
// must not be printed unprotected.
const uint8_t* JobTicketWrapper::createCommand(int32_t event, const char* settings, void* const extra[4],
                                               int32_t* length) {
  refusal_.clear();
  if (!settings || !length) return nullptr;
  try {
    if (!ensureLoaded() || !bound_.createCommand) {
      if (JobNeedsProtection(settings)) {
        refusal_ = ProtectedJobRefusal(u"the job ticket generator");
        OutputDebugStringW(refusal_.c_str());
        *length = -1;
      }
      return nullptr;
    }
    return reinterpret_cast<const uint8_t*>(bound_.createCommand(bound_.generator, event, extra, settings, length));
  } catch (...) {
    return nullptr;
  }
}

const uint8_t* JobTicketWrapper::createStartJobCommand(const char* settings, void* const extra[4], int32_t* length) {
  return createCommand(jobticket::kStartJob, settings, extra, length);
}

const uint8_t* JobTicketWrapper::createEndJobCommand(const char* settings, void* const extra[4], int32_t* length) {
  return createCommand(jobticket::kEndJob, settings, extra, length);
}

// The pointer must come from createCommand of this wrapper, since it is handed to the generator;
// null is ignored.
void JobTicketWrapper::releaseCommand(const uint8_t* command) {
  if (!command) return;
  try {
    if (ensureLoaded() && bound_.releaseCommand)
      bound_.releaseCommand(bound_.generator, reinterpret_cast<char*>(const_cast<uint8_t*>(command)));
  } catch (...) {
  }
}
