#include "DescriptionCheck.h"

DescriptionCheck::DescriptionCheck(std::string path) : path_(std::move(path)) {
  aheadRead_ = std::async(std::launch::async, [this] { return DescriptionStream::readHead(path_, ahead_); });
  checked_ = std::async(std::launch::async, [this] { return stream_.open(path_, message_); });
}

DescriptionCheck::~DescriptionCheck() {
  if (aheadRead_.valid()) aheadRead_.wait();
  if (checked_.valid()) checked_.wait();
}

void DescriptionCheck::settle() {
  if (settled_) return;
  settled_ = true;
  passed_ = checked_.get();
  if (passed_ && aheadTaken_ && ahead_ != stream_.head()) {
    passed_ = false;
    message_ = "the page description " + path_ + " changed while it was printed";
  }
}

const Json::Value* DescriptionCheck::head() {
  if (aheadRead_.valid()) {
    // A look ahead that stops (for want of memory, ...) leaves the head to
    // the first reading, which tells.
    try {
      aheadTaken_ = aheadRead_.get();
    } catch (...) {
      aheadTaken_ = false;
    }
  }
  // Once the start-up used the document read ahead, the verdict compares.
  if (aheadTaken_) return &ahead_;
  settle();
  return passed_ ? &stream_.head() : nullptr;
}

bool DescriptionCheck::verdict(std::string& message) {
  settle();
  if (!passed_) message = message_;
  return passed_;
}
