#include "JobTicketWrapper.h"

#include <new>

#include "JobProtection.h"
#include "ModuleConfig.h"

std::unique_ptr<JobTicketWrapper> CreateJobTicketWrapper(HMODULE module, CriticalSection* lock,
                                                         const std::u16string& driverName,
                                                         const std::u16string& printerLocalFolderName) {
  if (!module || !lock || driverName.empty() || printerLocalFolderName.empty()) return nullptr;
  try {
    return std::unique_ptr<JobTicketWrapper>(
        new (std::nothrow) JobTicketWrapper(module, lock, driverName, printerLocalFolderName));
  } catch (...) {
    return nullptr;
  }
}

JobTicketWrapper::~JobTicketWrapper() { unload(); }

bool JobTicketWrapper::bindExports(const DllFile& library) {
  initialize_ = library.function<TJT_initializeFn>("TJT_initialize");
  finalize_ = library.function<TJT_finalizeFn>("TJT_finalize");
  createCommand_ = library.function<TJT_createCommandFn>("TJT_createCommand");
  releaseCommand_ = library.function<TJT_releaseCommandFn>("TJT_releaseCommand");
  return initialize_ && finalize_ && createCommand_ && releaseCommand_;
}

bool JobTicketWrapper::ensureLoaded() {
  if (library_) return true;
  try {
    std::u16string path = GetModuleConfigPath(module_, u"JobTicket_DllName", u"gr_scope");
    if (path.empty()) return false;
    std::unique_ptr<DllFile> library = DllFile::create(path);
    if (!library) return false;
    if (bindExports(*library)) {
      const WCHAR* names[2] = {driverName_.c_str(), folderName_.c_str()};
      generator_ = initialize_(module_, lock_, names);
      if (generator_) {
        library_ = std::move(library);
        return true;
      }
    }
  } catch (...) {
  }
  // Nothing stays bound: the next request starts again from the ini.
  generator_ = nullptr;
  initialize_ = nullptr;
  finalize_ = nullptr;
  createCommand_ = nullptr;
  releaseCommand_ = nullptr;
  return false;
}

void JobTicketWrapper::unload() {
  try {
    if (library_ && generator_ && finalize_) finalize_(generator_);
  } catch (...) {
  }
  generator_ = nullptr;
  initialize_ = nullptr;
  finalize_ = nullptr;
  createCommand_ = nullptr;
  releaseCommand_ = nullptr;
  library_.reset();
}

const uint8_t* JobTicketWrapper::createCommand(int32_t event, const char* settings, void* const extra[4],
                                               int32_t* length) {
  refusal_.clear();
  if (!settings || !length) return nullptr;
  try {
    if (!ensureLoaded() || !createCommand_) {
      if (JobNeedsProtection(settings)) {
        refusal_ = ProtectedJobRefusal(u"the job ticket generator");
        OutputDebugStringW(refusal_.c_str());
        *length = -1;
      }
      return nullptr;
    }
    return reinterpret_cast<const uint8_t*>(createCommand_(generator_, event, extra, settings, length));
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

void JobTicketWrapper::releaseCommand(const uint8_t* command) {
  if (!command) return;
  try {
    if (ensureLoaded() && releaseCommand_)
      releaseCommand_(generator_, reinterpret_cast<char*>(const_cast<uint8_t*>(command)));
  } catch (...) {
  }
}
