// The driver log: one record per print job, written through the outside
// driver-log library tdrvlg64.dll when the job setting loggingmode asks for
// it. The module fills the library's information structure; formatting and
// writing the record are the library's.
//
// The record names who printed in masked form only: user codes are never
// written, user IDs and user, login and machine names are masked. The log
// file name from loggingfilename must be a plain file name inside the log
// folder; anything else falls back to the default name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DriverLogApi.h"

class DllFile;
class MediaTypeDB;
class PaperDB;
class TrackIDProvider;
class XLPrintMode;

// What a record reads of the driver core: paper log ids and texts, the two
// media-type values and the track id. Made over the job's databases by
// DriverLog; tests give their own.
class DriverLogSources {
 public:
  virtual ~DriverLogSources() = default;
  virtual bool paperLogId(const std::u16string& paper, int32_t& id) const = 0;
  // Empty when the paper has none.
  virtual std::u16string paperLogText(const std::u16string& paper) const = 0;
  virtual bool mediaTypeValues(const std::u16string& mediaType, int32_t& first, int32_t& second) const = 0;
  // Null when the job has none.
  virtual const char* trackId() const = 0;
};

class DriverLogInterface {
 public:
  virtual ~DriverLogInterface() = default;
  virtual void countPaper(const std::u16string& paper) = 0;
  virtual void countEvent() = 0;
  // One record of the job; nothing unless all four are given. Never throws.
  virtual void writeJobRecord(const XLPrintMode* printMode, PaperDB* paperDB, MediaTypeDB* mediaTypeDB,
                              TrackIDProvider* trackId) = 0;
};

class NullDriverLog final : public DriverLogInterface {
 public:
  void countPaper(const std::u16string&) override {}
  void countEvent() override {}
  void writeJobRecord(const XLPrintMode*, PaperDB*, MediaTypeDB*, TrackIDProvider*) override {}
};

// Pages per paper of the job, fed by the counting calls.
class PaperCounter {
 public:
  void countPaper(const std::u16string& paper);
  void countEvent() { ++eventCount_; }
  // Adds the counter's fields to the structure; texts keeps the narrow text
  // the structure points to.
  void fill(TDRVLOG_INFO_3& info, const DriverLogSources& sources, std::string& firstPaperText) const;

  int32_t paperCount() const { return paperCount_; }
  int32_t eventCount() const { return eventCount_; }

 private:
  std::u16string firstPaper_;
  std::map<std::u16string, int32_t> pages_;
  int32_t paperCount_ = 0;
  int32_t eventCount_ = 0;
};

// The narrow texts of one record; the structure points into them, so the
// record lives until the next one or the end of the job.
class DriverLogRecord {
 public:
  // The fixed fields, the local time, the settings and the track id; then
  // the counter's fields when there is a counter.
  void fill(TDRVLOG_INFO_3& info, const XLPrintMode& printMode, const DriverLogSources& sources,
            const PaperCounter* counter);

 private:
  const char* keep(std::string text);
  std::vector<std::unique_ptr<std::string>> texts_;
};

// The loaded library and the last record.
class DriverLogData {
 public:
  // Null when the library cannot be loaded.
  static std::unique_ptr<DriverLogData> create(const std::u16string& libraryPath);
  virtual ~DriverLogData();
  // Formats the record with the first type of 10..6 the library accepts and
  // writes it once; false when nothing was written.
  virtual bool write(const XLPrintMode& printMode, const DriverLogSources& sources, const PaperCounter* counter);

 private:
  explicit DriverLogData(std::unique_ptr<DllFile> library);
  std::unique_ptr<DllFile> library_;
  std::unique_ptr<DriverLogRecord> record_;
};

class DriverLog final : public DriverLogInterface {
 public:
  // A DriverLog when loggingmode is set (not empty, not "0"), the accounting
  // client is not installed and the library loads; else a NullDriverLog.
  // Raises "Bad Allocation : DriverLog." when no object can be made.
  static std::unique_ptr<DriverLogInterface> create(const std::u16string& loggingMode);

  explicit DriverLog(std::unique_ptr<DriverLogData> data) : data_(std::move(data)) {}
  void countPaper(const std::u16string& paper) override;
  void countEvent() override;
  void writeJobRecord(const XLPrintMode* printMode, PaperDB* paperDB, MediaTypeDB* mediaTypeDB,
                      TrackIDProvider* trackId) override;
  // The same with sources of the caller's; false when nothing was written.
  bool writeRecord(const XLPrintMode& printMode, const DriverLogSources& sources);

  const PaperCounter* counter() const { return counter_.get(); }

 private:
  std::unique_ptr<DriverLogData> data_;
  std::unique_ptr<PaperCounter> counter_;
};

// The accounting client's registry keys under HKEY_LOCAL_MACHINE, both
// spellings of its product key; a REG_DWORD "Version" under either means
// the client is installed and keeps the job log itself.
const std::vector<std::u16string>& AccountingClientKeys();
bool AccountingClientInstalled();

// "<system folder>\tdrvlg64.dll".
std::u16string DriverLogLibraryPath();
// "<Windows folder>\Temp\PrintLog" in ANSI text ("C:\WINDOWS\Temp\PrintLog"
// without a Windows folder).
std::string DriverLogFolder();
// The ANSI file name from loggingfilename when it is a plain file name (no
// folder separators, drive, "..", characters a file name cannot hold), else
// "CoreDrvLog.log".
std::string DriverLogFileName(const std::u16string& setting);
