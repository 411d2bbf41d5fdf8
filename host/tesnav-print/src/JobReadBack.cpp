// The job read back on a worker while it is written.
#include "JobReadBack.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

JobReadBack::JobReadBack(std::string spoolFile)
    : spoolFile_(std::move(spoolFile)), reader_(accountReading()), worker_([this] { work(); }) {}

JobReadBack::~JobReadBack() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ask_ != Ask::kFinish) ask_ = Ask::kStop;
  }
  asked_.notify_one();
  if (worker_.joinable()) worker_.join();
}

void JobReadBack::written() {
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
