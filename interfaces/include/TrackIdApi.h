// The outside track-id library (TrackID_DllName, gr_scope) and the track-id
// source as other modules call it. The job ticket generator reaches the
// source through the job's extra record and calls it through its virtual
// table, so the order of the virtual operations is fixed: destructor,
// getTrackID.
#pragma once

#include <cstdint>

extern "C" {
// TIMakeTrackID(0, 21 zeroed bytes, length 21): 0 for success; the library
// writes up to 21 bytes of track id.
typedef int32_t (*TIMakeTrackIDFn)(uint32_t reserved, uint8_t* buffer, uint32_t* length);
}

// Declared with its operations inline so that every module builds its own
// type information for it. The job's extra record carries the track-id
// source as a pointer to this interface.
class TrackIDProvider {
 public:
  virtual ~TrackIDProvider() = default;
  virtual const char* getTrackID() = 0;
};
