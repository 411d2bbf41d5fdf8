// The job-code storage: the default and the current job code of a user, the
// code data entered in the pop-up for one job and the result of that pop-up.
// Kind 0 keeps everything in the user's registry; kind 1 keeps only the two
// job codes, in files of the driver's shared folder that the system account
// writes. Stored bytes are encoded by the job-code client; an encoding that
// gives no bytes for bytes that were given is a failed write. No operation
// throws.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PondaEnvironment.h"

class PondaStorageIF {
 public:
  virtual ~PondaStorageIF() = default;
  virtual bool readDefaultJobCode(std::vector<BYTE>& bytes) = 0;
  virtual bool readCurrentJobCode(std::vector<BYTE>& bytes) = 0;
  virtual bool readCodeData(const std::u16string& jobId, std::vector<BYTE>& bytes) = 0;
  virtual void removeCodeData(const std::u16string& jobId) = 0;
  virtual bool writeDefaultJobCode(const std::vector<BYTE>& bytes) = 0;
  virtual bool writeCurrentJobCode(const std::vector<BYTE>& bytes) = 0;
  virtual bool removeItem(const std::u16string& itemName) = 0;
  // Takes away a job code ("default_jobcode", "current_jobcode") that is
  // stored but does not decode while the job-code library codes: it can
  // never be read again. True when one was taken away.
  virtual bool removeUndecodableJobCode(const std::u16string& itemName) = 0;
  virtual bool writeCodeData(const std::u16string& jobId, const std::vector<BYTE>& bytes) = 0;
  // True when the job's pop-up was confirmed or nothing was recorded.
  virtual bool readPopupResult(const std::u16string& jobId) = 0;
  virtual void writePopupResult(const std::u16string& jobId, bool confirmed) = 0;
  virtual void removePopupResult(const std::u16string& jobId) = 0;
  // Removes the code data and pop-up results of jobs other than this one
  // that are older than a day (job ids are tick stamps).
  virtual void purgeStaleJobRecords(const std::u16string& currentJobId) = 0;

  // Kind 0 registry, 1 files; null for a null module, an empty name or
  // another kind.
  static std::unique_ptr<PondaStorageIF> create(const PondaEnvironment& environment, int32_t kind,
                                                const std::u16string& driverName,
                                                const std::u16string& printerDirectoryName);
};

namespace ponda {
constexpr int32_t kRegistryStorage = 0;
constexpr int32_t kFileStorage = 1;
extern const char16_t kDefaultJobCodeItem[];  // "default_jobcode"
extern const char16_t kCurrentJobCodeItem[];  // "current_jobcode"
// Whether a stored job id (a decimal tick stamp) lies more than a day from
// the current one, in either direction of the 32-bit tick clock.
bool isStaleJobId(const std::u16string& storedId, const std::u16string& currentId);
}  // namespace ponda
