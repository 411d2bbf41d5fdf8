// What the message-box stand-in recorded, and the replies it gives.
//
// Without a scripted reply a box answers its default button (IDOK for MB_OK
// and MB_OKCANCEL). The environment variable TESNAV_MSGBOX_REPLY, when set to
// a number, replaces that default for processes that tests start.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tesnav::msgbox {

struct Record {
  std::u16string text;
  std::u16string caption;
  uint32_t flags = 0;
  const void* owner = nullptr;
  int reply = 0;
};

// Boxes shown by this process since the last clear, oldest first.
__attribute__((visibility("default"))) std::vector<Record> records();
__attribute__((visibility("default"))) void clearRecords();
// The next boxes answer these replies in order; afterwards the default applies.
__attribute__((visibility("default"))) void scriptReplies(const std::vector<int>& replies);
// Forgets scripted replies and records.
__attribute__((visibility("default"))) void reset();

}  // namespace tesnav::msgbox
