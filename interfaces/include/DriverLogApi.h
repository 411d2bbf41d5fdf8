// The outside driver-log library tdrvlg64.dll (system folder): the
// information structure of one job record and its three entry points. The
// library formats and writes the record; the graphics module fills the
// structure. Text fields point to zero-terminated ANSI text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windows.h"

extern "C" {

struct TDRVLOG_INFO_3 {
  int32_t minusOne0;  // -1
  int32_t fixed255;   // 255
  int32_t minusOne8;  // -1
  SYSTEMTIME time;    // local time of the record
  uint8_t reserved28[4];
  const char* hostMachineName;
  uint8_t reserved40[152];
  const char* windowsLogonUserName;
  const char* driverFileName;
  const char* printerIconName;
  const char* driverName;
  const char* portName;
  const char* jobName;
  const char* firstPaperText;  // log text of the first paper counted
  int32_t eventCount;
  int32_t copies;
  int32_t paperCount;
  int32_t paperPages[22];   // log ids 0..21
  int32_t otherPaperPages;  // papers without a log id in the structure
  uint8_t reserved352[36];
  int32_t duplex;
  int32_t layout;
  int32_t staple;
  int32_t slipSheet;
  int32_t tonerSaving;
  int32_t colorBw;
  uint8_t reserved412[4];
  const char* userId;
  const char* userCode;
  int32_t inputTray;
  int32_t mediaType1;
  const char* trackId;
  int32_t jobType;
  int32_t zero452;  // 0
  uint8_t reserved456[32];
  int32_t one488;  // 1
  int32_t booklet;
  int32_t seven496;            // 7
  int32_t max500;              // 2147483647
  int32_t paperPages1000[32];  // log ids 1000..1031
  int32_t mediaType2;
  uint8_t reserved636[4];
  const char* loginUserName;
  int32_t perfectBinding;
  int32_t ringBinding;
  uint8_t reserved656[96];
};

// (3, info, 4): fills the structure with the library's defaults; 0 on success.
typedef int32_t (*TDrvLogInitializeInfoFn)(uint32_t version, TDRVLOG_INFO_3* info, uint32_t flags);
// (type, 3, info, buffer or null, buffer size, size out): 0 on success; with
// no buffer only the size is reported.
typedef int32_t (*TDrvLogFormatRecordFn)(uint32_t type, uint32_t version, const TDRVLOG_INFO_3* info, char* buffer,
                                         uint32_t bufferSize, uint32_t* size);
// (folder, file name, 64, type, record, 0): writes the formatted record; 0 on success.
typedef int32_t (*TDrvLogWriteRecordFn)(const char* folder, const char* fileName, uint32_t mode, uint32_t type,
                                        const char* record, uint32_t flags);

}  // extern "C"

static_assert(sizeof(TDRVLOG_INFO_3) == 752, "TDRVLOG_INFO_3");
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME");
static_assert(offsetof(TDRVLOG_INFO_3, time) == 12 && offsetof(TDRVLOG_INFO_3, hostMachineName) == 32 &&
                  offsetof(TDRVLOG_INFO_3, windowsLogonUserName) == 192 &&
                  offsetof(TDRVLOG_INFO_3, driverFileName) == 200 && offsetof(TDRVLOG_INFO_3, printerIconName) == 208 &&
                  offsetof(TDRVLOG_INFO_3, driverName) == 216 && offsetof(TDRVLOG_INFO_3, portName) == 224 &&
                  offsetof(TDRVLOG_INFO_3, jobName) == 232 && offsetof(TDRVLOG_INFO_3, firstPaperText) == 240 &&
                  offsetof(TDRVLOG_INFO_3, eventCount) == 248 && offsetof(TDRVLOG_INFO_3, copies) == 252 &&
                  offsetof(TDRVLOG_INFO_3, paperCount) == 256 && offsetof(TDRVLOG_INFO_3, paperPages) == 260 &&
                  offsetof(TDRVLOG_INFO_3, otherPaperPages) == 348,
              "TDRVLOG_INFO_3 offsets up to 348");
static_assert(offsetof(TDRVLOG_INFO_3, duplex) == 388 && offsetof(TDRVLOG_INFO_3, layout) == 392 &&
                  offsetof(TDRVLOG_INFO_3, staple) == 396 && offsetof(TDRVLOG_INFO_3, slipSheet) == 400 &&
                  offsetof(TDRVLOG_INFO_3, tonerSaving) == 404 && offsetof(TDRVLOG_INFO_3, colorBw) == 408 &&
                  offsetof(TDRVLOG_INFO_3, userId) == 416 && offsetof(TDRVLOG_INFO_3, userCode) == 424 &&
                  offsetof(TDRVLOG_INFO_3, inputTray) == 432 && offsetof(TDRVLOG_INFO_3, mediaType1) == 436 &&
                  offsetof(TDRVLOG_INFO_3, trackId) == 440 && offsetof(TDRVLOG_INFO_3, jobType) == 448 &&
                  offsetof(TDRVLOG_INFO_3, zero452) == 452 && offsetof(TDRVLOG_INFO_3, one488) == 488 &&
                  offsetof(TDRVLOG_INFO_3, booklet) == 492 && offsetof(TDRVLOG_INFO_3, seven496) == 496 &&
                  offsetof(TDRVLOG_INFO_3, max500) == 500 && offsetof(TDRVLOG_INFO_3, paperPages1000) == 504 &&
                  offsetof(TDRVLOG_INFO_3, mediaType2) == 632 && offsetof(TDRVLOG_INFO_3, loginUserName) == 640 &&
                  offsetof(TDRVLOG_INFO_3, perfectBinding) == 648 && offsetof(TDRVLOG_INFO_3, ringBinding) == 652,
              "TDRVLOG_INFO_3 offsets from 388");
