/*
 * Checks a movie window of the MCIWnd kind and the multimedia timers. The tests set the position
 * and fire the timers themselves, so the results do not hang on real time. Mode reports from the
 * movie window reach its parent's window procedure and timer calls reach a callback; both append
 * to one event log, which a test clears before it counts on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mmsystem.h"
#include "tesnav/Media.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"
#include "vfw.h"

namespace {

std::vector<std::string> g_events;

// The new mode is in lParam. With the values of mmsystem.h, 524 is not ready, 525 stopped and 526
// playing.
LRESULT CALLBACK playerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == MCIWNDM_NOTIFYMODE) g_events.push_back("MODE:" + std::to_string(l));
  return DefWindowProcW(h, m, w, l);
}

HWND makePlayer() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = playerProc;
  wc.lpszClassName = u"Player";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, u"Player", u"Player", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                         nullptr);
}

// Logs the timer's id and the user value given when it was set, so the entries of two timers can
// be told apart.
void CALLBACK tick(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  g_events.push_back("TICK:" + std::to_string(id) + ":" + std::to_string(user));
}

}  // namespace

TEST(Media, TheMciWindowPlaysNothingButAnswersAndReports) {
  HWND parent = makePlayer();
  g_events.clear();
  // MCIWNDF_NOTIFYMODE asks for the mode messages that playerProc logs.
  HWND movie = MCIWndCreateW(parent, nullptr, 0x5000400A | MCIWNDF_NOTIFYMODE, u"C:\\movie.avi");
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(GetParent(movie), parent);
  EXPECT_EQ(tesnav::ui::className(movie), MCIWND_WINDOW_CLASS);
  // The end is set first, so that the position 120 lies inside the length.
  tesnav::media::setMciEnd(movie, 300);
  tesnav::media::setMciPosition(movie, 120);
  EXPECT_EQ(SendMessageW(movie, MCIWNDM_GETPOSITIONW, 0, 0), 120);
  EXPECT_EQ(SendMessageW(movie, MCIWNDM_GETEND, 0, 0), 300);
  SendMessageW(movie, MCI_PLAY, 0, 0);
  tesnav::media::setMciPosition(movie, 300);  // the end: playing stops
  SendMessageW(movie, MCI_CLOSE, 0, 0);
  // Only messages sent as MCI commands are recorded; moving the position from the test leaves no
  // entry.
  EXPECT_EQ(tesnav::media::mciCommands(movie), (std::vector<UINT>{MCI_PLAY, MCI_CLOSE}));
  // One report for each step: play, the stop on reaching 300, and the close.
  EXPECT_EQ(g_events, (std::vector<std::string>{"MODE:526", "MODE:525", "MODE:524"}));
  // MCI_CLOSE closed the device but left the window, which goes only now.
  SendMessageW(movie, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(movie));

  tesnav::media::setMciAvailable(false);
  EXPECT_EQ(MCIWndCreateW(parent, nullptr, 0x50004008, u"C:\\movie.avi"), nullptr);
  tesnav::media::reset();
  tesnav::ui::reset();
}

TEST(Media, TimersRunWhenTestsFireThemUntilKilled) {
  g_events.clear();
  // An id of 0 means that no timer was set. A missing callback is refused in the same way.
  EXPECT_EQ(timeSetEvent(0, 0, tick, 1, TIME_PERIODIC), 0u);  // no delay
  EXPECT_EQ(timeSetEvent(10, 0, nullptr, 1, TIME_PERIODIC), 0u);
  UINT periodic = timeSetEvent(10, 0, tick, 7, TIME_PERIODIC);
  UINT once = timeSetEvent(10, 0, tick, 8, TIME_ONESHOT);
  ASSERT_NE(periodic, 0u);
  ASSERT_NE(once, 0u);
  EXPECT_EQ(tesnav::media::liveTimers(), 2);
  // The return value counts the timers that ran: both the first time, then only the periodic one.
  EXPECT_EQ(tesnav::media::fireTimers(), 2);
  EXPECT_EQ(tesnav::media::fireTimers(), 1);  // the one-shot timer has ended
  // A one-shot timer gives up its id when it has run, so killing it afterwards is an error.
  EXPECT_EQ(timeKillEvent(once), MMSYSERR_INVALPARAM);
  EXPECT_EQ(timeKillEvent(periodic), TIMERR_NOERROR);
  EXPECT_EQ(tesnav::media::liveTimers(), 0);
  EXPECT_EQ(tesnav::media::fireTimers(), 0);
  // The ids are chosen by timeSetEvent, so the expected texts are built from what it returned.
  // Timers run in the order in which they were set.
  std::string p = std::to_string(periodic), o = std::to_string(once);
  EXPECT_EQ(g_events, (std::vector<std::string>{"TICK:" + p + ":7", "TICK:" + o + ":8", "TICK:" + p + ":7"}));
}

TEST(Media, TheMciWindowShowsTheFrameOfItsPositionInAnUncompressedClip) {
  HWND parent = makePlayer();
  const std::u16string clip =
      tesnav::windowsPath(std::string(TESNAV_SOURCE_DIR) + "/data/archive/gui/movie/loading_paper.avi");
  HWND movie = MCIWndCreateW(parent, nullptr, 0x5000400A, clip.c_str());
  ASSERT_NE(movie, nullptr);
  // The window takes the clip's size; its end is the number of frames.
  RECT rect{};
  GetClientRect(movie, &rect);
  EXPECT_EQ(rect.right, 48);
  EXPECT_EQ(rect.bottom, 36);
  // Twelve frames, numbered 0 to 11, so position 11 below is the last one.
  EXPECT_EQ(SendMessageW(movie, MCIWNDM_GETEND, 0, 0), 12);
  // The sheet comes down into the tray: above the tray first, then in it.
  const COLORREF sheet = RGB(255, 255, 255);
  const COLORREF background = RGB(236, 236, 236);
  // Three points in one column of pixels tell the frame: the tray at y = 27, and the sheet either
  // at y = 5 or at y = 20. At first the sheet is at the upper point and the lower one shows
  // background; at position 11 this is reversed.
  EXPECT_EQ(tesnav::ui::pixel(movie, 20, 27), RGB(96, 96, 104));
  EXPECT_EQ(tesnav::ui::pixel(movie, 20, 5), sheet);
  EXPECT_EQ(tesnav::ui::pixel(movie, 20, 20), background);
  tesnav::media::setMciPosition(movie, 11);
  EXPECT_EQ(tesnav::ui::pixel(movie, 20, 5), background);
  EXPECT_EQ(tesnav::ui::pixel(movie, 20, 20), sheet);
  tesnav::media::setMciPosition(movie, 40);  // past the end: the last frame
  EXPECT_EQ(tesnav::ui::pixel(movie, 20, 20), sheet);

  // With the play bar the window is taller by the bar; a file that is no clip keeps the window as it is.
  HWND withBar = MCIWndCreateW(parent, nullptr, 0x50004008, clip.c_str());
  GetClientRect(withBar, &rect);
  // This window was made with one style bit fewer, and the bar adds 26 to the clip's height: 36 +
  // 26 = 62.
  EXPECT_EQ(rect.bottom, 36 + 26);
  HWND notAClip = MCIWndCreateW(parent, nullptr, 0x5000400A,
                                tesnav::windowsPath(std::string(TESNAV_SOURCE_DIR) + "/README.md").c_str());
  GetClientRect(notAClip, &rect);
  // The window is still created, with a width of 160 and an end of 0, because there are no frames
  // to take a size from.
  EXPECT_EQ(rect.right, 160);
  EXPECT_EQ(SendMessageW(notAClip, MCIWNDM_GETEND, 0, 0), 0);
  DestroyWindow(parent);
  tesnav::ui::reset();
}
