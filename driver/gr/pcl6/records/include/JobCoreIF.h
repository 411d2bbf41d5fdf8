// The print job core as the graphics core connector sees it: it is created
// at the start of a job, receives every record block, ends the job and takes
// a new device. The job core proper implements it; RecordingJobCore keeps
// the blocks for a job whose output is its drawing records.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "DrawingRecords.h"
#include "windows.h"

class Printer;
class PluginIF;
class CriticalSection;

class JobCoreIF {
 public:
  virtual ~JobCoreIF() = default;
  // One block (outer record); false when refused.
  virtual bool receive(const BYTE* bytes, DWORD length) = 0;
  // One text run; a job core in this process may play it without writing
  // its record. This one writes the Text record as one block.
  virtual bool drawText(const records::TextRun& run) {
    const std::vector<BYTE> block = records::textBlock(run);
    return receive(block.data(), static_cast<DWORD>(block.size()));
  }
  // Rows of the image begun; the same as drawText. This one writes the
  // ImageData record as one block.
  virtual bool drawImageRows(const records::ImageRows& rows) {
    const std::vector<BYTE> block = records::imageRowsBlock(rows);
    return receive(block.data(), static_cast<DWORD>(block.size()));
  }
  // Drawing records laid end to end, each of which the connector would hand
  // as a block of its own; true when every one was taken (each is handed on
  // whatever the answer before it). A job core in this process may take
  // them at once. This one hands each record as one block; records not well
  // formed are refused.
  virtual bool receiveRecords(const BYTE* bytes, DWORD length) {
    if (!bytes || length == 0) return false;
    bool ok = true;
    for (DWORD pos = 0; pos < length;) {
      const DWORD n = records::innerLength(bytes + pos, length - pos);
      if (n == 0) return false;
      const std::vector<BYTE> block = records::outerBlock(records::DrawingRecords, bytes + pos, n);
      ok = receive(block.data(), static_cast<DWORD>(block.size())) && ok;
      pos += n;
    }
    return ok;
  }
  virtual bool endJob() = 0;
  virtual void setDatabases(void* paper, void* mediaType) = 0;
  virtual void setDevice(std::shared_ptr<Printer> printer, PluginIF* plugins) = 0;

  bool created = false;
  bool open = false;
  bool received = false;
};

struct JobCoreParams {
  HMODULE module = nullptr;
  CriticalSection* lock = nullptr;
  std::shared_ptr<Printer> printer;
  void* paperDatabase = nullptr;
  void* mediaTypeDatabase = nullptr;
  PluginIF* plugins = nullptr;
};
using JobCoreFactory = std::function<std::unique_ptr<JobCoreIF>(const JobCoreParams&)>;
