/*
 * Drives the job ticket wrapper against a fake driver folder, whose ini file names the generator
 * library to load. Creating a wrapper loads nothing: the first valid request loads and initialises
 * the library, later requests reuse it, and destroying the wrapper finalizes and frees it. The
 * test library logs its calls, and an environment variable scripts its failures. Commands are
 * handed back through releaseCommand. A missing generator is tolerated for ordinary jobs but not
 * for protected ones, and the last test covers how those are told apart.
 */
#include "JobTicketWrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FakeDriverFolder.h"
#include "JobProtection.h"
#include "TrackIDWrapper.h"

namespace {

const char kIni[] = "[gr_scope]\r\nJobTicket_DllName=testjobticket.dll\r\nTrackID_DllName=ttrackid64.dll\r\n";
const char kSettings[] = "{ \"drivername\":\"Drv\", \"jobtype\":\"normalprint\" }";

class JobTicketClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable belongs to the whole process, so a test that stopped early could leave its
    // scripted failure behind for the next one.
    unsetenv("TESNAV_FAKE_TJT_FAIL");
    drv_.add(FakeDriverFolder::testLibrary("testjobticket.dll"), "testjobticket.dll");
    drv_.add(FakeDriverFolder::testLibrary("testjobticket_norelease.dll"), "testjobticket_norelease.dll");
    drv_.add(FakeDriverFolder::driverLibrary("ttrackid64.dll"), "ttrackid64.dll");
    drv_.ini(kIni);
    ASSERT_NE(drv_.module(), nullptr);
    // Attached for each test and detached again in TearDown; the wrappers only get its address.
    lock_.attach();
  }
  void TearDown() override { lock_.detach(); }
  std::unique_ptr<JobTicketWrapper> make() { return CreateJobTicketWrapper(drv_.module(), &lock_, u"Drv", u"P1"); }

  FakeDriverFolder drv_{TESNAV_HOST_MODULE, "tesnavgr.dll"};
  CriticalSection lock_;
  // Handed to each request; the slots stay null except where a test puts a TrackIDWrapper at index
  // 2.
  void* extra_[4] = {};
};

TEST_F(JobTicketClient, FetchesBothCommandsAndHandsEveryOneBack) {
  // Lives outside the inner block, so it outlasts the wrapper that reaches it through extra_.
  TrackIDWrapper trackId(drv_.module());
  extra_[2] = &trackId;
  {
    // The block ends the wrapper's life before the log is read; otherwise "finalize" and "detach"
    // would be absent from it.
    auto wrapper = make();
    ASSERT_TRUE(wrapper);
    EXPECT_TRUE(drv_.log().empty()) << "creation loads nothing";
    int32_t length = 0;
    const uint8_t* start = wrapper->createStartJobCommand(kSettings, extra_, &length);
    ASSERT_NE(start, nullptr);
    std::string text(reinterpret_cast<const char*>(start), length);
    EXPECT_EQ(text, "@PJL START Drv P1 trackid=TID000000000000000001");
    wrapper->releaseCommand(start);
    length = 0;
    const uint8_t* end = wrapper->createEndJobCommand(kSettings, extra_, &length);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(end), length), "@PJL END Drv");
    wrapper->releaseCommand(end);
    // Null is accepted and not passed on: the log below shows two releases, not three.
    wrapper->releaseCommand(nullptr);
  }
  // Other lines may share this log, so only those with the five-character prefix "tjt: " are kept,
  // without it.
  std::vector<std::string> calls;
  for (const auto& line : drv_.log())
    if (line.compare(0, 5, "tjt: ") == 0) calls.push_back(line.substr(5));
  EXPECT_EQ(calls, (std::vector<std::string>{"attach", "initialize Drv P1", "command 0", "release", "command 1",
                                             "release", "finalize", "detach"}));
}

TEST_F(JobTicketClient, CreationNeedsModuleLockAndBothNames) {
  EXPECT_FALSE(CreateJobTicketWrapper(nullptr, &lock_, u"Drv", u"P1"));
  EXPECT_FALSE(CreateJobTicketWrapper(drv_.module(), nullptr, u"Drv", u"P1"));
  EXPECT_FALSE(CreateJobTicketWrapper(drv_.module(), &lock_, u"", u"P1"));
  EXPECT_FALSE(CreateJobTicketWrapper(drv_.module(), &lock_, u"Drv", u""));
  // Creates a wrapper and destroys it unused, so there is nothing to finalize or free.
  make().reset();
  EXPECT_TRUE(drv_.log().empty()) << "a wrapper that never bound calls nothing";
}

TEST_F(JobTicketClient, AnUnusableGeneratorMeansNoCommandsAndIsTriedAgainAtEachRequest) {
  // The ways binding can fail: no library name, a file that is not there, a scripted load failure,
  // the library testjobticket_norelease.dll, and a refused initialisation.
  const struct {
    const char* ini;
    const char* script;
  } cases[] = {
      {"[gr_scope]\r\n", ""}, {"[gr_scope]\r\nJobTicket_DllName=missing.dll\r\n", ""},
      {kIni, "load"},         {"[gr_scope]\r\nJobTicket_DllName=testjobticket_norelease.dll\r\n", ""},
      {kIni, "initialize"},
  };
  for (const auto& c : cases) {
    drv_.clearLog();
    drv_.ini(c.ini);
    setenv("TESNAV_FAKE_TJT_FAIL", c.script, 1);
    auto wrapper = make();
    // Asks twice, because a failure must not be remembered: the second request has to try the
    // whole binding again.
    for (int request = 0; request < 2; ++request) {
      int32_t length = 0;
      EXPECT_EQ(wrapper->createStartJobCommand(kSettings, extra_, &length), nullptr) << c.ini << c.script;
      EXPECT_EQ(length, 0) << "the job prints without commands";
      EXPECT_TRUE(wrapper->refusal().empty());
    }
    // Equal counts mean that each loaded library was let go after its failed attempt; where none
    // could be loaded both are 0.
    EXPECT_EQ(drv_.count("tjt: attach"), drv_.count("tjt: detach")) << "freed again each time\n" << drv_.logText();
    EXPECT_EQ(drv_.count("tjt: initialize Drv P1"), 0u);
    if (std::string(c.script) == "initialize") {
      EXPECT_EQ(drv_.count("tjt: refused initialize"), 2u) << "loaded and initialised again at the next request";
    }
    // Mended: the same wrapper binds at its next request.
    drv_.ini(kIni);
    unsetenv("TESNAV_FAKE_TJT_FAIL");
    int32_t length = 0;
    // An end command can be the request that binds; no start command has to come first.
    const uint8_t* command = wrapper->createEndJobCommand(kSettings, extra_, &length);
    EXPECT_NE(command, nullptr) << c.ini << c.script;
    wrapper->releaseCommand(command);
  }
}

TEST_F(JobTicketClient, GeneratorAnswersPassThrough) {
  auto wrapper = make();
  // A marker value: refused arguments must leave it at 5.
  int32_t length = 5;
  EXPECT_EQ(wrapper->createStartJobCommand(nullptr, extra_, &length), nullptr);
  EXPECT_EQ(wrapper->createStartJobCommand(kSettings, extra_, nullptr), nullptr);
  EXPECT_EQ(length, 5);
  EXPECT_TRUE(drv_.log().empty()) << "bad arguments bind nothing";

  // A null command can carry two meanings in the length: 0 for an empty answer, -1 for an error.
  // The wrapper passes both on unchanged.
  setenv("TESNAV_FAKE_TJT_FAIL", "empty", 1);
  EXPECT_EQ(wrapper->createStartJobCommand(kSettings, extra_, &length), nullptr);
  EXPECT_EQ(length, 0);
  setenv("TESNAV_FAKE_TJT_FAIL", "error", 1);
  EXPECT_EQ(wrapper->createEndJobCommand(kSettings, extra_, &length), nullptr);
  EXPECT_EQ(length, -1);
  unsetenv("TESNAV_FAKE_TJT_FAIL");
  length = 9;
  EXPECT_EQ(wrapper->createEndJobCommand("not json", extra_, &length), nullptr);
  EXPECT_EQ(length, 9) << "the generator refuses the text, length untouched";
  // None of the three failed answers undid the binding, so one initialisation served them all.
  EXPECT_EQ(drv_.count("tjt: initialize Drv P1"), 1u) << "bound once";
}

TEST_F(JobTicketClient, AProtectedJobFailsWhenTheGeneratorIsMissing) {
  drv_.ini("[gr_scope]\r\nJobTicket_DllName=missing.dll\r\n");
  auto wrapper = make();
  int32_t length = 0;
  EXPECT_EQ(wrapper->createStartJobCommand("{ \"jobtype\":\"lockedprint\", \"password\":\"1234\" }", extra_, &length),
            nullptr);
  // The length is what separates the cases for the caller: -1 stops the job, while 0 lets it go on
  // without commands.
  EXPECT_EQ(length, -1) << "the job start fails rather than printing unprotected";
  EXPECT_NE(wrapper->refusal().find(u"not printed"), std::u16string::npos);
  length = 0;
  EXPECT_EQ(wrapper->createStartJobCommand(kSettings, extra_, &length), nullptr);
  EXPECT_EQ(length, 0) << "an ordinary job prints without commands";
  // The refusal text belongs to the latest request, so the ordinary job has cleared the one before
  // it.
  EXPECT_TRUE(wrapper->refusal().empty());

  // With the generator present the protected job goes through it as usual.
  drv_.ini(kIni);
  const uint8_t* command =
      wrapper->createStartJobCommand("{ \"jobtype\":\"lockedprint\", \"password\":\"1234\" }", extra_, &length);
  EXPECT_NE(command, nullptr);
  wrapper->releaseCommand(command);
}

TEST(JobProtection, SettingsThatAskForAProtectedJob) {
  // A job type such as lockedprint, authentication set to "on" or a password that is not empty is
  // enough by itself. Empty passwords do not count. The array holds the same words but is no
  // object, and broken text cannot be parsed, so both give false.
  const struct {
    const char* settings;
    bool protectedJob;
  } cases[] = {
      {"{\"jobtype\":\"normalprint\"}", false},
      {"{\"jobtype\":\"sampleprint\",\"userauthentication\":\"off\"}", false},
      {"{\"jobtype\":\"lockedprint\"}", true},
      {"{\"jobtype\":\"documentserver\"}", true},
      {"{\"jobtype\":\"documentserverrgb\"}", true},
      {"{\"userauthentication\":\"on\"}", true},
      {"{\"password\":\"\",\"loginpassword\":\"\"}", false},
      {"{\"loginpassword\":\"x\"}", true},
      {"{\"documentserver_password\":\"x\"}", true},
      {"[\"jobtype\",\"lockedprint\"]", false},
      {"{broken", false},
  };
  for (const auto& c : cases) EXPECT_EQ(JobNeedsProtection(c.settings), c.protectedJob) << c.settings;
  EXPECT_FALSE(JobNeedsProtection(static_cast<const char*>(nullptr)));
}

}  // namespace
