// Client of the outside track-id library (TrackID_DllName, gr_scope): one
// track id per print job. The job ticket generator reaches the object through
// the job's extra record and calls it through its virtual table, so the
// order of the virtual operations is fixed: destructor, getTrackID.
#pragma once

#include <cstdint>
#include <memory>

#include "DllFile.h"
#include "windows.h"

extern "C" {
// TIMakeTrackID(0, 21 zeroed bytes, length 21): 0 for success; the library
// writes up to 21 bytes of track id.
typedef int32_t (*TIMakeTrackIDFn)(uint32_t reserved, uint8_t* buffer, uint32_t* length);
}

// The wrapper as other modules call it: declared with its operations inline
// so that every module builds its own type information for it. The job's
// extra record carries the wrapper as a pointer to this interface.
class TrackIDProvider {
 public:
  virtual ~TrackIDProvider() = default;
  virtual const char* getTrackID() = 0;
};

class TrackIDWrapper final : public TrackIDProvider {
 public:
  static constexpr uint32_t kTrackIdLength = 21;

  // Binds nothing yet.
  explicit TrackIDWrapper(HMODULE module) : module_(module) {}
  ~TrackIDWrapper() override;
  TrackIDWrapper(const TrackIDWrapper&) = delete;
  TrackIDWrapper& operator=(const TrackIDWrapper&) = delete;

  // The job's track id as a NUL-terminated text owned by the wrapper, made
  // at the first successful call; null while the library cannot give one
  // (every call then tries again). Never throws.
  const char* getTrackID() override;

 private:
  bool ensureLoaded();
  bool makeTrackID();

  HMODULE module_ = nullptr;
  std::unique_ptr<DllFile> dll_;
  TIMakeTrackIDFn makeTrackID_ = nullptr;
  std::unique_ptr<char[]> trackIDData_;
};
