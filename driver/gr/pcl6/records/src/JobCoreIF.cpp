/*
 * Holds one process-wide job core factory and one handler for recorded jobs, both guarded by the
 * same mutex. While no factory is set, the default makes a core that gathers the received bytes,
 * writes them to the printer at the end of the job and passes them to the handler when it is
 * destroyed.
 */
#include "JobCoreIF.h"

#include "Printer.h"

#include <mutex>

namespace {
std::mutex& lock() {
  static std::mutex m;
  return m;
}
JobCoreFactory& registered() {
  static JobCoreFactory f;
  return f;
}
std::function<void(const std::vector<BYTE>&)>& handler() {
  static std::function<void(const std::vector<BYTE>&)> h;
  return h;
}

class HandedRecordingJobCore : public RecordingJobCore {
 public:
  ~HandedRecordingJobCore() override {
    std::function<void(const std::vector<BYTE>&)> h;
    {
      std::lock_guard<std::mutex> guard(lock());
      // Copied under the lock and called after its release, so a handler that sets another handler
      // does not deadlock on this non-recursive mutex.
      h = handler();
    }
    if (h) h(stream);
  }
};
}  // namespace

bool RecordingJobCore::receive(const BYTE* bytes, DWORD length) {
  if (!open || !bytes || length == 0) return false;
  stream.insert(stream.end(), bytes, bytes + length);
  ++blocks;
  received = true;
  return true;
}

bool RecordingJobCore::endJob() {
  ended = true;
  // Until the job core proper is there, the job's bytes are its records.
  if (printer_ && !stream.empty()) {
    bool ok = printer_->write(stream.data(), static_cast<uint32_t>(stream.size()));
    // Flush stands first so that it runs even after a failed write; success needs both.
    return printer_->flush() && ok;
  }
  return true;
}

JobCoreFactory defaultJobCoreFactory() {
  std::lock_guard<std::mutex> guard(lock());
  if (registered()) return registered();
  return [](const JobCoreParams& params) -> std::unique_ptr<JobCoreIF> {
    auto core = std::make_unique<HandedRecordingJobCore>();
    core->setDevice(params.printer, params.plugins);
    core->created = true;
    return core;
  };
}

void setJobCoreFactory(JobCoreFactory factory) {
  std::lock_guard<std::mutex> guard(lock());
  registered() = std::move(factory);
}

void setRecordedJobHandler(std::function<void(const std::vector<BYTE>& stream)> h) {
  std::lock_guard<std::mutex> guard(lock());
  handler() = std::move(h);
}
