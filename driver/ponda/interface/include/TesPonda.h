// The pop-up object behind the PON_ exports: one per host object. It keeps
// the user's job codes (kind 0 default, kind 1 current) in the registry
// storage, or in the shared file storage when the system account writes them;
// a user's read takes the shared copy over (the default only while the user
// has none, the current one once, its file removed). It decides and runs the
// print-time pop-up of a job and hands out the job's code data once and its
// pop-up result once. Storages are made on first use. Used by one thread at a
// time; nothing here throws out of the exports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PondaEnvironment.h"
#include "PondaStorageIF.h"

class MetaDataIF;
class PopupControl;
class PrinterHandle;

class TesPonda {
 public:
  // Null when the module handle or an argument is null.
  static TesPonda* create(const PondaEnvironment& environment, PrinterHandle* printer, const char16_t* driverName,
                          const char16_t* printerDirectoryName);
  virtual ~TesPonda();
  TesPonda(const TesPonda&) = delete;
  TesPonda& operator=(const TesPonda&) = delete;

  // The two-call protocol: a null buffer asks for the size; a buffer of
  // exactly the data's size receives the bytes. 1 on success.
  int32_t getData(uint32_t kind, BYTE* buffer, uint32_t bufferSize, uint32_t* size);
  int32_t setData(uint32_t kind, const BYTE* bytes, uint32_t size);
  bool isNeededPopup(MetaDataIF* metaData);
  void popupDialog(const std::u16string& jobId);
  // The job's code data (else the current job code); copied out once, then
  // removed. Data of no bytes reports size 0.
  int32_t getCodeData(const std::u16string& jobId, BYTE* buffer, uint32_t bufferSize, uint32_t* size);
  // 1 when the job's pop-up was confirmed or nothing was recorded; the
  // result is removed when read. 0 when it was cancelled or the storage
  // cannot be made.
  bool getPopupResult(const std::u16string& jobId);

  // The storage of the kind, made on first use; null when it cannot be made.
  PondaStorageIF* storage(int32_t kind);
  const std::shared_ptr<PopupControl>& popupControl() const { return popupControl_; }

 private:
  TesPonda(const PondaEnvironment& environment, PrinterHandle* printer, std::u16string driverName,
           std::u16string printerDirectoryName);
  bool readJobCode(uint32_t kind, std::vector<BYTE>& bytes);
  bool writeJobCode(uint32_t kind, const std::vector<BYTE>& bytes);

  PondaEnvironment environment_;
  PrinterHandle* printer_;
  std::u16string driverName_;
  std::u16string printerDirectoryName_;
  std::unique_ptr<PondaStorageIF> registryStorage_;
  std::unique_ptr<PondaStorageIF> fileStorage_;
  bool lastNeeded_ = false;
  std::shared_ptr<PopupControl> popupControl_;
};
