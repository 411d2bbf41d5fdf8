// The first reading of a page description (DescriptionStream::open, which
// checks every page) run on a worker beside the driver's start-up, so that
// the host's reading is off the road of a job's wall time. The start-up
// needs of the description only its own members ("name", "settings", ...),
// which the reading hands over before it checks the pages. Nothing prints
// before verdict() has passed the description, and a faulty description's
// message wins over any later fault of the start-up, as when the
// description was read first.
// The stream is the worker's until verdict() returns, the caller's after.
#pragma once

#include <json/json.h>

#include <exception>
#include <future>
#include <memory>
#include <string>

#include "DescriptionStream.h"

class DescriptionCheck {
 public:
  // Starts the reading; with `pictures`, the pictures the check decodes are
  // kept there for printing, with `pages` the pages it parses.
  explicit DescriptionCheck(std::string path, std::shared_ptr<KeptPictures> pictures = nullptr,
                            std::shared_ptr<KeptPages> pages = nullptr);
  DescriptionCheck(const DescriptionCheck&) = delete;
  DescriptionCheck& operator=(const DescriptionCheck&) = delete;
  // Waits for the worker.
  ~DescriptionCheck();

  // The document without its pages, as soon as the reading has it, or when
  // its walk did not take it, at the end of the reading; null when the
  // description is faulty.
  const Json::Value* head();
  // Waits for the first reading: false with the message of the fault. What
  // stopped the reading (want of memory, ...) is thrown again.
  bool verdict(std::string& message);
  // The description checked, after verdict() passed it.
  DescriptionStream& stream() { return stream_; }

 private:
  void settle();

  const std::string path_;
  DescriptionStream stream_;
  std::string message_;
  bool settled_ = false, passed_ = false;
  std::exception_ptr stopped_;
  // The document's own members, handed over by the reading.
  Json::Value ahead_;
  bool aheadTaken_ = false;
  std::promise<bool> headKnown_;
  std::future<bool> headRead_;
  // Last, so that it is waited for before the members it fills go.
  std::future<bool> checked_;
};
