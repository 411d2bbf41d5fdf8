// What the message-box stand-in recorded, and the replies it gives.
//
// A box is a real modal "#32770" window (caption, text, the buttons of its
// type). When its modal loop is idle and no test script (tesnav/Windows.h)
// pressed a button, the box answers itself: the next scripted reply, else its
// default button (IDOK for MB_OK and MB_OKCANCEL). The environment variable TESNAV_MSGBOX_REPLY, when set to
// a number, replaces that default for processes that tests start.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/base.h"

namespace tesnav::msgbox {

struct Record {
  std::u16string text;
  std::u16string caption;
  uint32_t flags = 0;
  const void* owner = nullptr;
  int reply = 0;
  RECT rect{};  // the box on the screen
};

// Boxes shown by this process since the last clear, oldest first.
__attribute__((visibility("default"))) std::vector<Record> records();
__attribute__((visibility("default"))) void clearRecords();
// The next boxes answer these replies in order; afterwards the default applies.
__attribute__((visibility("default"))) void scriptReplies(const std::vector<int>& replies);
// The next box answers `reply` after `check` saw it on the screen (its text,
// caption, type, owner and rectangle); queued after the scripted replies.
__attribute__((visibility("default"))) void expect(int reply, std::function<void(const Record&)> check = {});
// Forgets scripted replies and records (the strict switch stays).
__attribute__((visibility("default"))) void reset();
// Strict (tesnav::ui::setStrict): a box without a scripted reply, or a reply
// the box has no button for, is reported as a failure of the window system.
__attribute__((visibility("default"))) void setStrict(bool on);
// Whether each box is written to standard error when it closes (on by
// default); a program that tells the boxes in its own words turns it off.
__attribute__((visibility("default"))) void setEcho(bool on);
// The size of the box windows (default 300 x 150); boxes are centred on the desktop.
__attribute__((visibility("default"))) void setBoxSize(int width, int height);

}  // namespace tesnav::msgbox
