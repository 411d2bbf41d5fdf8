// The job read back on a worker while it is written.
#include "JobReadBack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

JobReadBack::JobReadBack(std::string spoolFile)
    : spoolFile_(std::move(spoolFile)), reader_(accountReading()), worker_([this] { work(); }) {}

namespace {

// The driver writes the job in pieces of about this size: less is not worth
// a wake-up.
constexpr size_t kWakeBytes = size_t(64) << 10;

}  // namespace

JobReadBack::~JobReadBack() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ask_ != Ask::kFinish) ask_ = Ask::kStop;
  }
  asked_.notify_one();
  if (worker_.joinable()) worker_.join();
  if (watched_ >= 0) ::close(watched_);
}

void JobReadBack::written() {
  if (watched_ < 0) watched_ = ::open(spoolFile_.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (watched_ >= 0 && ::fstat(watched_, &st) == 0) {
    const size_t size = size_t(st.st_size);
    if (size < wokenAt_ + kWakeBytes) return;
    wokenAt_ = size;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ask_ == Ask::kNone) ask_ = Ask::kRead;
  }
  asked_.notify_one();
}

JobAccount JobReadBack::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ask_ = Ask::kFinish;
  }
  asked_.notify_one();
  worker_.join();
  return accountOf(stream_, bytes_);
}

void JobReadBack::work() {
  int fd = -1;
  for (;;) {
    Ask ask;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      asked_.wait(lock, [this] { return ask_ != Ask::kNone; });
      ask = ask_;
      if (ask == Ask::kRead) ask_ = Ask::kNone;
    }
    if (ask == Ask::kStop) break;
    readOn(fd, ask == Ask::kFinish);
    if (ask == Ask::kFinish) {
      stream_ = reader_.finish();
      break;
    }
  }
  if (fd >= 0) ::close(fd);
}

void JobReadBack::readOn(int& fd, bool whole) {
  if (fd < 0) fd = ::open(spoolFile_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  buffer_.resize(size_t(1) << 16);
  // Beside the job the reading holds little of it: a large block of data
  // (a page's picture) is read once the job is written whole, when the
  // memory that made it is given back.
  constexpr size_t kMostHeld = size_t(512) << 10;
  while (whole || reader_.waitingFor() <= kMostHeld) {
    const ssize_t n = ::read(fd, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    reader_.feed(buffer_.data(), size_t(n));
    bytes_ += size_t(n);
  }
}
