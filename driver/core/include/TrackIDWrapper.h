// Client of the outside track-id library (TrackID_DllName, gr_scope): one
// track id per print job, handed to the job ticket generator as its
// TrackIDProvider (TrackIdApi.h).
#pragma once

#include <cstdint>
#include <memory>

#include "DllFile.h"
#include "TrackIdApi.h"
#include "windows.h"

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
