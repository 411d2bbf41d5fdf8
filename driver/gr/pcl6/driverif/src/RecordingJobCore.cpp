/*
 * Gathers a job's blocks in memory while the core is open and hands them to the printer as one
 * write when the job ends.
 */
#include "RecordingJobCore.h"

#include "Printer.h"

bool RecordingJobCore::receive(const BYTE* bytes, DWORD length) {
  if (!open || !bytes || length == 0) return false;
  stream.insert(stream.end(), bytes, bytes + length);
  ++blocks;
  received = true;
  return true;
}

bool RecordingJobCore::endJob() {
  ended = true;
  // The job's bytes are its records.
  if (printer_ && !stream.empty()) {
    bool ok = printer_->write(stream.data(), static_cast<uint32_t>(stream.size()));
    // flush stands left of the && so that it runs even after a failed write.
    return printer_->flush() && ok;
  }
  return true;
}

JobCoreFactory recordingJobCoreFactory() {
  return [](const JobCoreParams& params) -> std::unique_ptr<JobCoreIF> {
    auto core = std::make_unique<RecordingJobCore>();
    core->setDevice(params.printer, params.plugins);
    core->created = true;
    return core;
  };
}
