// The media type database: media type name -> job command, page-description
// text and two log numbers, from the archive's
// "metadata/config/mediatype_information.json" through the binary cache
// "mediatype_information.dat" of the driver's shared folder.
//
// Other modules (the job ticket generator) call this object through its
// virtual slots: their order is fixed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DataBuffer.h"
#include "windows.h"

class PrinterHandle;

class MediaTypeDB {
 public:
  // A new, empty database (nothing is read yet); null when it cannot be made.
  static MediaTypeDB* create(HMODULE module, void* moduleLock, PrinterHandle* printer, int32_t controllerPlatform);

  virtual ~MediaTypeDB();                                                         // 0
  virtual const char16_t* getJobCommand(const char16_t* name);                    // 1
  virtual const char16_t* getPdlCommand(const char16_t* name);                    // 2
  virtual bool getLogIds(const char16_t* name, int32_t* first, int32_t* second);  // 3
  virtual void setControllerPlatform(int32_t flag);                               // 4

  int32_t controllerPlatform() const { return controllerPlatform_; }
  bool ensureLoaded();

  MediaTypeDB(const MediaTypeDB&) = delete;
  MediaTypeDB& operator=(const MediaTypeDB&) = delete;

 private:
  MediaTypeDB(HMODULE module, void* moduleLock, PrinterHandle* printer, int32_t controllerPlatform);
  // Fills the buffer with the cache form of the JSON source.
  bool build(const std::vector<uint8_t>& source);
  bool parse();
  void dropEntries();
  int32_t find(const char16_t* name) const;

  HMODULE module_;
  void* moduleLock_;
  PrinterHandle* printer_;
  DataBuffer buffer_;
  int32_t controllerPlatform_;
  bool loaded_ = false;
  std::vector<const char16_t*> names_;
  std::vector<const char16_t*> jobCommands_;
  std::vector<const char16_t*> pdlCommands_;
  std::vector<int32_t> firstLogIds_;
  std::vector<int32_t> secondLogIds_;
};
