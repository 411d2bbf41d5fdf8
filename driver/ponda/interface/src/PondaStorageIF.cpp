/*
 * Creates the storage that a kind number selects, registry or file, and judges whether a stored
 * job id is out of date. Creation answers bad arguments, unknown kinds and exceptions with
 * nullptr. Job ids are treated as 32-bit millisecond counts that wrap round.
 */
#include "PondaStorageIF.h"

#include <new>

#include "MakeShared.h"
#include "PondaFileStorage.h"
#include "PondaRegistryStorage.h"

namespace ponda {

const char16_t kDefaultJobCodeItem[] = u"default_jobcode";
const char16_t kCurrentJobCodeItem[] = u"current_jobcode";

namespace {

constexpr uint32_t kDayOfTicks = 24u * 60u * 60u * 1000u;

// The decimal text of a 32-bit number, nothing else.
bool parseStamp(const std::u16string& text, uint32_t& stamp) {
  // Ten digits are enough for 4294967295 and can't overflow the 64-bit value; 4294967296 passes
  // this test and is refused after the loop.
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + static_cast<uint32_t>(c - u'0');
  }
  if (value > 0xFFFFFFFFull) return false;
  stamp = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

bool isStaleJobId(const std::u16string& storedId, const std::u16string& currentId) {
  uint32_t stored = 0, current = 0;
  // If either id is not such a number, its age is unknown and the record is kept.
  if (!parseStamp(storedId, stored) || !parseStamp(currentId, current)) return false;
  // Unsigned subtraction wraps, so the distances hold across a rollover: stored 4294967000 and
  // current 1000 give behind 1296, which is not stale. Testing ahead as well keeps ids slightly
  // newer than the current one: stored 2000 and current 1000 give ahead 1000.
  const uint32_t behind = current - stored;
  const uint32_t ahead = stored - current;
  return behind > kDayOfTicks && ahead > kDayOfTicks;
}

}  // namespace ponda

std::unique_ptr<PondaStorageIF> PondaStorageIF::create(const PondaEnvironment& environment, int32_t kind,
                                                       const std::u16string& driverName,
                                                       const std::u16string& printerDirectoryName) {
  try {
    // The printer directory name is required for both kinds, although the file storage is not
    // given it.
    if (!environment.module || driverName.empty() || printerDirectoryName.empty()) return nullptr;
    PondaStorageIF* storage = nullptr;
    if (kind == ponda::kRegistryStorage)
      storage = new (std::nothrow) PondaRegistryStorage(environment, driverName, printerDirectoryName);
    else if (kind == ponda::kFileStorage)
      storage = new (std::nothrow) PondaFileStorage(environment, driverName);
    else
      return nullptr;
    if (!storage) ThrowBadAllocation("Bad Allocation : PondaStorageIF.");
    return std::unique_ptr<PondaStorageIF>(storage);
  } catch (...) {
    return nullptr;
  }
}
