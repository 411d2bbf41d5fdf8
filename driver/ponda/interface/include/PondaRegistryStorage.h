// Kind 0 of the job-code storage: values under the current user's key
// "SOFTWARE\TESKA\JOBCODEv2\<driver>\<printer directory>": "default_jobcode",
// "current_jobcode", "temporary_<job id>" (REG_BINARY, encoded) and
// "popupresult_<job id>" (REG_DWORD, 1 confirmed, 0 cancelled).
#pragma once

#include "PondaStorageIF.h"

class PondaRegistryStorage final : public PondaStorageIF {
 public:
  PondaRegistryStorage(PondaEnvironment environment, const std::u16string& driverName,
                       const std::u16string& printerDirectoryName);

  bool readDefaultJobCode(std::vector<BYTE>& bytes) override;
  bool readCurrentJobCode(std::vector<BYTE>& bytes) override;
  bool readCodeData(const std::u16string& jobId, std::vector<BYTE>& bytes) override;
  void removeCodeData(const std::u16string& jobId) override;
  bool writeDefaultJobCode(const std::vector<BYTE>& bytes) override;
  bool writeCurrentJobCode(const std::vector<BYTE>& bytes) override;
  // Items are not removed here: false.
  bool removeItem(const std::u16string& itemName) override;
  bool removeUndecodableJobCode(const std::u16string& itemName) override;
  bool writeCodeData(const std::u16string& jobId, const std::vector<BYTE>& bytes) override;
  bool readPopupResult(const std::u16string& jobId) override;
  void writePopupResult(const std::u16string& jobId, bool confirmed) override;
  void removePopupResult(const std::u16string& jobId) override;
  void purgeStaleJobRecords(const std::u16string& currentJobId) override;

  const std::u16string& keyPath() const { return keyPath_; }

 private:
  bool readValue(const std::u16string& valueName, std::vector<BYTE>& bytes);
  bool writeValue(const std::u16string& valueName, const std::vector<BYTE>& bytes);

  PondaEnvironment environment_;
  std::u16string keyPath_;
};

namespace ponda {
extern const char16_t kCodeDataPrefix[];     // "temporary_"
extern const char16_t kPopupResultPrefix[];  // "popupresult_"
}  // namespace ponda
