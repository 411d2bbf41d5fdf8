// Client of the job ticket generator: binds its four exports at the first
// request, asks it for the start- and end-of-job commands and gives the
// commands back to it. One wrapper per job; no operation throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CriticalSection.h"
#include "DllFile.h"
#include "JobTicketApi.h"
#include "windows.h"

class JobTicketWrapper {
 public:
  virtual ~JobTicketWrapper();
  JobTicketWrapper(const JobTicketWrapper&) = delete;
  JobTicketWrapper& operator=(const JobTicketWrapper&) = delete;

  // Event 0 / event 1. Null with the length untouched when the settings or
  // the length are null or the generator cannot be bound; otherwise what the
  // generator answers (length 0: nothing to write; -1: generation failed).
  // A job whose settings ask for protection (JobProtection.h) is not let
  // through without its generator: null with length -1, and refusal() says why.
  const uint8_t* createStartJobCommand(const char* settings, void* const extra[4], int32_t* length);
  const uint8_t* createEndJobCommand(const char* settings, void* const extra[4], int32_t* length);
  // Gives command bytes back to the generator's heap; nothing for null.
  void releaseCommand(const uint8_t* command);

  // The reason the last create request refused the job; empty otherwise.
  const std::u16string& refusal() const { return refusal_; }

 private:
  friend std::unique_ptr<JobTicketWrapper> CreateJobTicketWrapper(HMODULE, CriticalSection*, const std::u16string&,
                                                                  const std::u16string&);
  JobTicketWrapper(HMODULE module, CriticalSection* lock, std::u16string driverName, std::u16string folderName)
      : module_(module), lock_(lock), driverName_(std::move(driverName)), folderName_(std::move(folderName)) {}

  const uint8_t* createCommand(int32_t event, const char* settings, void* const extra[4], int32_t* length);
  bool ensureLoaded();
  bool bindExports(const DllFile& library);
  void unload();

  HMODULE module_;
  CriticalSection* lock_;
  std::u16string driverName_;
  std::u16string folderName_;
  // The generator and the calls bound from the library.
  struct Bound {
    void* generator = nullptr;
    TJT_initializeFn initialize = nullptr;
    TJT_finalizeFn finalize = nullptr;
    TJT_createCommandFn createCommand = nullptr;
    TJT_releaseCommandFn releaseCommand = nullptr;
  };
  std::unique_ptr<DllFile> library_;
  Bound bound_;
  std::u16string refusal_;
};

// Null for a null module or lock, an empty name, or when the wrapper cannot
// be made ("Bad Allocation : JobTicketWrapper." is caught inside). Loads nothing.
std::unique_ptr<JobTicketWrapper> CreateJobTicketWrapper(HMODULE module, CriticalSection* lock,
                                                         const std::u16string& driverName,
                                                         const std::u16string& printerLocalFolderName);
