// The graphics module's objects that reach the job ticket generator through
// the job extra record: {paper database, media type database, track-id
// source, job-code client}. They are called through their virtual tables, so
// the order of the operations is fixed; the objects stay the host's.
#pragma once

#include <cstdint>

#include "TrackIdApi.h"
#include "windows.h"

// Word 0. Unit code 0 answers in millimetres, 2 in pixels.
class JobPaperDB {
 public:
  virtual bool getPaperSize(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t flag) = 0;
  virtual bool getPrintableArea(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t flag) = 0;
  virtual bool getPrintOffset(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t flag) = 0;
  // The paper's job command, or null.
  virtual const WCHAR* getPaperJobCommand(const WCHAR* paper) = 0;

 protected:
  ~JobPaperDB() = default;
};

// Word 1.
class JobMediaTypeDB {
 public:
  // The media type's job command, or null.
  virtual const WCHAR* getMediaTypeJobCommand(const WCHAR* mediaType) = 0;

 protected:
  ~JobMediaTypeDB() = default;
};

// The four words as the host passes them.
struct JobExtraRecord {
  JobPaperDB* paperDB;
  JobMediaTypeDB* mediaTypeDB;
  TrackIDProvider* trackId;  // word 2: the track id as NUL-terminated UTF-8, or null
  void* jobCodeClient;       // the host's own; not used here
};
static_assert(sizeof(JobExtraRecord) == 4 * sizeof(void*), "four pointer-sized words");

// {driver name, printer folder name in per-user local storage}.
struct JobNamesRecord {
  const WCHAR* driverName;
  const WCHAR* printerFolderName;
};
static_assert(sizeof(JobNamesRecord) == 2 * sizeof(void*), "two wide-string pointers");
