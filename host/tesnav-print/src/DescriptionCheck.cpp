/*
 * The constructor's one task feeds two futures: headRead_ says whether ahead_ is filled, checked_
 * whether the description passed. head() waits for the first and falls back to verdict() if it is
 * false. settle() takes the second and keeps its result or exception, so verdict() can be called
 * again.
 */
#include "DescriptionCheck.h"

DescriptionCheck::DescriptionCheck(std::string path, std::shared_ptr<KeptPictures> pictures,
                                   std::shared_ptr<KeptPages> pages)
    : path_(std::move(path)), headRead_(headKnown_.get_future()) {
  checked_ = std::async(std::launch::async, [this, pictures = std::move(pictures), pages = std::move(pages)] {
    bool told = false;
    const auto tell = [this, &told](const Json::Value* head) {
      if (head) ahead_ = *head;
      told = true;
      headKnown_.set_value(head != nullptr);
    };
    try {
      return stream_.open(path_, message_, tell, pictures, pages);
    } catch (...) {
      // The head is then the verdict's, which throws again.
      if (!told) headKnown_.set_value(false);
      throw;
    }
  });
}

DescriptionCheck::~DescriptionCheck() {
  if (checked_.valid()) checked_.wait();
}

void DescriptionCheck::settle() {
  if (settled_) return;
  // A future's get() works once, so this guards the second call.
  settled_ = true;
  try {
    passed_ = checked_.get();
  } catch (...) {
    stopped_ = std::current_exception();
  }
}

const Json::Value* DescriptionCheck::head() {
  // get() leaves headRead_ invalid; later calls go by aheadTaken_.
  if (headRead_.valid()) aheadTaken_ = headRead_.get();
  if (aheadTaken_) return &ahead_;
  std::string message;
  return verdict(message) ? &stream_.head() : nullptr;
}

bool DescriptionCheck::verdict(std::string& message) {
  settle();
  if (stopped_) std::rethrow_exception(stopped_);
  if (!passed_) message = message_;
  return passed_;
}
