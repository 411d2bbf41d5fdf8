// The job core of a job whose output is its drawing records in place of
// PCL XL: it keeps the blocks it receives and writes them to the job's
// printer at the end of the job.
#pragma once

#include <memory>
#include <vector>

#include "JobCoreIF.h"

// Keeps the blocks it receives while open (refusing empty ones) and at the
// end of the job writes them to the job's printer, when it has one.
class RecordingJobCore : public JobCoreIF {
 public:
  bool receive(const BYTE* bytes, DWORD length) override;
  bool endJob() override;
  void setDatabases(void*, void*) override {}
  void setDevice(std::shared_ptr<Printer> printer, PluginIF*) override { printer_ = std::move(printer); }

  // All blocks received, laid end to end.
  std::vector<BYTE> stream;
  size_t blocks = 0;
  bool ended = false;

 private:
  std::shared_ptr<Printer> printer_;
};

// Makes a RecordingJobCore for each job.
JobCoreFactory recordingJobCoreFactory();
