// The read-back of a job while it is written: a worker reads the job's spool
// file as the driver writes it, each time the host says more may be there,
// so that when the job ends only its last bytes are left to read.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JobAccount.h"

class JobReadBack {
 public:
  explicit JobReadBack(std::string spoolFile);
  JobReadBack(const JobReadBack&) = delete;
  JobReadBack& operator=(const JobReadBack&) = delete;
  // A job that did not finish: the worker stops, what it read is dropped.
  ~JobReadBack();

  // More of the job may be written (a page went out). The worker is woken
  // once the spool file has grown by a piece worth reading.
  void written();
  // The job is written whole: the account of all the bytes of its spool
  // file. Once.
  JobAccount finish();

 private:
  enum class Ask { kNone, kRead, kFinish, kStop };
  void work();
  // The spool file read on to its end, opened the first time it is there;
  // not `whole`: up to a large block of data, left for the end.
  void readOn(int& fd, bool whole);

  const std::string spoolFile_;
  // The spool file as the host sees it grow, and its size when the worker
  // was last woken.
  int watched_ = -1;
  size_t wokenAt_ = 0;
  std::mutex mutex_;
  std::condition_variable asked_;
  Ask ask_ = Ask::kNone;
  std::vector<uint8_t> buffer_;  // the bytes of one read of the spool file
  pclxl::Reader reader_;
  size_t bytes_ = 0;
  pclxl::Stream stream_;
  std::thread worker_;
};
