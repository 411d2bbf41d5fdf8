// The record of a capabilities item, held while it is read and released
// through the database when the holder goes (null when there is no item).
#pragma once

#include <string>

#include "CapsDBIF.h"

class HeldCapsItem {
 public:
  using Release = bool (CapsDBIF::*)(void*);
  HeldCapsItem(CapsDBIF* caps, const std::u16string& name, Release release = &CapsDBIF::releaseItem)
      : caps_(caps), release_(release), item_(caps ? caps->getItem(name.c_str()) : nullptr) {}
  ~HeldCapsItem() {
    if (item_) (caps_->*release_)(item_);
  }
  HeldCapsItem(const HeldCapsItem&) = delete;
  HeldCapsItem& operator=(const HeldCapsItem&) = delete;
  const CdbItemRecord* get() const { return item_; }

 private:
  CapsDBIF* caps_;
  Release release_;
  CdbItemRecord* item_;
};
