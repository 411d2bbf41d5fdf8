// Kind 1 of the job-code storage: the files "default_jobcode.dat" and
// "current_jobcode.dat" (encoded) in the driver's shared folder
// "<common application data>\TESKA\<driver>\_common\", which only the system
// account and administrators may write. Every printer of the driver and every
// user of the computer reach the same files; each file operation takes the
// named mutex of its path. A file is read only when the system account or
// the administrators own it.
#pragma once

#include "PondaStorageIF.h"

class PondaFileStorage final : public PondaStorageIF {
 public:
  PondaFileStorage(PondaEnvironment environment, const std::u16string& driverName);

  bool readDefaultJobCode(std::vector<BYTE>& bytes) override;
  bool readCurrentJobCode(std::vector<BYTE>& bytes) override;
  // No code data here: false.
  bool readCodeData(const std::u16string& jobId, std::vector<BYTE>& bytes) override;
  void removeCodeData(const std::u16string& jobId) override;
  bool writeDefaultJobCode(const std::vector<BYTE>& bytes) override;
  bool writeCurrentJobCode(const std::vector<BYTE>& bytes) override;
  bool removeItem(const std::u16string& itemName) override;
  // The shared files are the system account's: a user's read leaves them.
  bool removeUndecodableJobCode(const std::u16string&) override { return false; }
  bool writeCodeData(const std::u16string& jobId, const std::vector<BYTE>& bytes) override;
  // No pop-up results here: true.
  bool readPopupResult(const std::u16string& jobId) override;
  void writePopupResult(const std::u16string& jobId, bool confirmed) override;
  void removePopupResult(const std::u16string& jobId) override;
  void purgeStaleJobRecords(const std::u16string& currentJobId) override;

  // The item's file; empty when the folder cannot be made.
  std::u16string filePath(const std::u16string& itemName);

 private:
  bool readItem(const std::u16string& itemName, std::vector<BYTE>& bytes);
  bool writeItem(const std::u16string& itemName, const std::vector<BYTE>& bytes);

  PondaEnvironment environment_;
  std::u16string driverName_;
  std::u16string folder_;
};
