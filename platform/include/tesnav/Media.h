// What tests do with the multimedia stand-in: make the MCI library absent,
// move an MCI window's position, read the commands it got, fire the
// multimedia timers (on the calling thread, as the GUI thread would get
// them) and check that every timer was killed.
#pragma once
#include <vector>

#include "win/base.h"

#define TESNAV_MEDIA_API __attribute__((visibility("default")))

namespace tesnav::media {

TESNAV_MEDIA_API void setMciAvailable(bool available);
// Sets the position (and the end); reaching the end while playing stops the
// window, which reports the stop to its parent with MCIWNDF_NOTIFYMODE.
TESNAV_MEDIA_API void setMciPosition(HWND window, LONG position);
TESNAV_MEDIA_API void setMciEnd(HWND window, LONG end);
// MCI_PLAY, MCI_STOP, MCI_CLOSE ... in the order the window got them.
TESNAV_MEDIA_API std::vector<UINT> mciCommands(HWND window);

// Runs the callback of every live timer once, in the order they were set; a
// one-shot timer ends after its call. Answers how many ran.
TESNAV_MEDIA_API int fireTimers();
TESNAV_MEDIA_API int liveTimers();
// Forgets every timer and the MCI switch.
TESNAV_MEDIA_API void reset();

}  // namespace tesnav::media
