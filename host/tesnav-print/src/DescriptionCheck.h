// The first reading of a page description (DescriptionStream::open, which
// checks every page) run on a worker beside the driver's start-up, so that
// the host's reading is off the road of a job's wall time. The start-up
// needs of the description only its own members ("name", "settings", ...):
// a second worker reads them ahead, stepping over the pages. Nothing prints
// before verdict() has passed the description, and a faulty description's
// message wins over any later fault of the start-up, as when the
// description was read first.
// The stream is the workers' until verdict() returns, the caller's after.
#pragma once

#include <json/json.h>

#include <future>
#include <string>

#include "DescriptionStream.h"

class DescriptionCheck {
 public:
  // Starts both readings.
  explicit DescriptionCheck(std::string path);
  DescriptionCheck(const DescriptionCheck&) = delete;
  DescriptionCheck& operator=(const DescriptionCheck&) = delete;
  // Waits for the workers.
  ~DescriptionCheck();

  // The document without its pages: the one read ahead, or when that walk
  // did not take it, the first reading's (waiting for it); null when the
  // description is faulty.
  const Json::Value* head();
  // Waits for the first reading: false with the message of the fault. The
  // document read ahead must be the one checked: a file that changed
  // between is refused.
  bool verdict(std::string& message);
  // The description checked, after verdict() passed it.
  DescriptionStream& stream() { return stream_; }

 private:
  void settle();

  const std::string path_;
  DescriptionStream stream_;
  std::string message_;
  bool settled_ = false, passed_ = false;
  Json::Value ahead_;
  bool aheadTaken_ = false;
  // Last, so that they are waited for before the members they fill go.
  std::future<bool> aheadRead_;
  std::future<bool> checked_;
};
