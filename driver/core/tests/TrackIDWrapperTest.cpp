/*
 * Checks that TrackIDWrapper loads the library named in the driver's ini file, gets a track ID
 * from it and keeps that ID. A fake driver folder supplies the ini file, the libraries and a log
 * of their calls, and an environment variable makes the fake library fail on demand.
 */
#include "TrackIDWrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "FakeDriverFolder.h"

namespace {

class TrackIdClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment outlives a test, so a failure set by an earlier one must be cleared.
    unsetenv("TESNAV_FAKE_TRACKID_FAIL");
    drv_.add(FakeDriverFolder::driverLibrary("ttrackid64.dll"), "ttrackid64.dll");
    drv_.add(FakeDriverFolder::testLibrary("ttrackid_nomake.dll"), "ttrackid_nomake.dll");
    drv_.ini("[gr_scope]\r\nTrackID_DllName=ttrackid64.dll\r\n");
    ASSERT_NE(drv_.module(), nullptr);
  }
  FakeDriverFolder drv_{TESNAV_HOST_MODULE, "tesnavgr.dll"};
};

TEST_F(TrackIdClient, MakesTheIdOnceAndKeepsIt) {
  {
    TrackIDWrapper wrapper(drv_.module());
    const char* first = wrapper.getTrackID();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "TID000000000000000001");
    // Compares pointers, not text: the second call must return the kept buffer, and the log shows
    // one library call.
    EXPECT_EQ(wrapper.getTrackID(), first);
    EXPECT_EQ(drv_.count("trackid: TIMakeTrackID 0 21"), 1u);
  }
  EXPECT_EQ(drv_.count("trackid: detach"), 1u) << "the library goes with the wrapper";
  // The next job of the root, in this process or another, gets the next number.
  TrackIDWrapper next(drv_.module());
  EXPECT_STREQ(next.getTrackID(), "TID000000000000000002");

  setenv("TESNAV_FAKE_TRACKID_FAIL", "full", 1);
  TrackIDWrapper full(drv_.module());
  ASSERT_NE(full.getTrackID(), nullptr);
  // The library may fill all 21 bytes without an end, so the wrapper needs room for a terminator
  // of its own.
  EXPECT_EQ(std::strlen(full.getTrackID()), 21u) << "all 21 bytes, terminated here";
  setenv("TESNAV_FAKE_TRACKID_FAIL", "id=short", 1);
  TrackIDWrapper shortId(drv_.module());
  EXPECT_STREQ(shortId.getTrackID(), "short");
}

TEST_F(TrackIdClient, FailuresGiveNoIdAndTheNextCallTriesAgain) {
  const struct {
    const char* ini;
    const char* script;
  } cases[] = {
      {"[gr_scope]\r\n", ""},
      {"[gr_scope]\r\nTrackID_DllName=missing.dll\r\n", ""},
      {"[gr_scope]\r\nTrackID_DllName=ttrackid64.dll\r\n", "load"},
      {"[gr_scope]\r\nTrackID_DllName=ttrackid_nomake.dll\r\n", ""},
      {"[gr_scope]\r\nTrackID_DllName=ttrackid64.dll\r\n", "call"},
  };
  for (const auto& c : cases) {
    drv_.ini(c.ini);
    setenv("TESNAV_FAKE_TRACKID_FAIL", c.script, 1);
    TrackIDWrapper wrapper(drv_.module());
    EXPECT_EQ(wrapper.getTrackID(), nullptr) << c.ini << c.script;
    // The setup is repaired under the same wrapper, which must read the ini file again instead of
    // remembering the failure.
    drv_.ini("[gr_scope]\r\nTrackID_DllName=ttrackid64.dll\r\n");
    unsetenv("TESNAV_FAKE_TRACKID_FAIL");
    EXPECT_NE(wrapper.getTrackID(), nullptr) << c.ini << c.script;
  }
  // Libraries loaded on a failed attempt must be released too.
  EXPECT_EQ(drv_.count("trackid: attach"), drv_.count("trackid: detach")) << drv_.logText();
  TrackIDWrapper none(nullptr);
  EXPECT_EQ(none.getTrackID(), nullptr);
}

}  // namespace
