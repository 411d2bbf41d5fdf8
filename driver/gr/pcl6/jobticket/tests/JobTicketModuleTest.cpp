// tesnavgj as the graphics module uses it: loaded by path, the four TJT_
// exports looked up by name, one handle per job, the host's paper and media
// type databases and track-id source lent with every command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Base64.h"
#include "CriticalSection.h"
#include "JobTicketTestSupport.h"
#include "LocalStorage.h"

using namespace jobtest;

namespace {

// Opens the start-job text and both opens and closes the end-job text in the expectations below.
// The hex escape ends at the percent sign, which is no hex digit.
const std::string UEL = "\x1b%-12345X";
// The same pair also names the local storage folder in OnlyTheDriversOwnArchiveRuns, so files
// written there are the ones that belong to these handles.
const WCHAR* const kNames[2] = {u"TESNAV Office Driver", u"office-printer"};

// Loads the module by path and drives it through its exports. start() lists each handle it gets,
// finish() takes one off the list, and TearDown finalizes what is left before the module itself
// goes.
class JobTicketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath_ = tesnav::testing::tempFolder("log") + "/fake.log";
    // Set before a test loads the module, so the fake job-code library logs to this test's own
    // file, which fakeLog() reads back. The environment is shared by the whole process, so the
    // failure switch is cleared as well.
    setenv("TESNAV_FAKE_LOG", logPath_.c_str(), 1);
    unsetenv("TESNAV_FAKE_JOBCODE_FAIL");
  }
  void TearDown() override {
    // The handles go first, because finalize is a function of the module deleted next.
    for (void* handle : handles_) module_->finalize(handle);
    delete module_;
  }

  // The installed module, its own handle as the host module (its folder
  // holds the driver's ini, archive and job-code library).
  void loadInstalled() { load(tesnav::testing::driverFolder() + "/tesnavgj.dll"); }
  void load(const std::string& path) {
    module_ = new JobTicketModule(path);
    ASSERT_TRUE(module_->loaded());
  }
  void* start() {
    void* handle = module_->initialize(module_->handle(), &lock_, kNames);
    // A null from a refused start is not listed, so TearDown finalizes real handles only.
    if (handle) handles_.push_back(handle);
    return handle;
  }
  void finish(void* handle) {
    module_->finalize(handle);
    // Taken off the list so that TearDown does not finalize the handle a second time.
    handles_.erase(std::find(handles_.begin(), handles_.end(), handle));
  }
  Command run(void* handle, int32_t event, const std::string& settings, bool withExtra = true) {
    Command command;
    // A marker no command is expected to report. It lets tests tell a length left alone from one
    // set to 0 or -1.
    command.length = 12345;
    // Stands in for the extra record as plain pointers, in the order paper, media type, track id.
    // Each is cast to its interface first: a void pointer forgets its type, and the address of a
    // base can differ from that of the whole object.
    void* extra[4] = {static_cast<JobPaperDB*>(&paperDB_), static_cast<JobMediaTypeDB*>(&mediaDB_),
                      static_cast<TrackIDProvider*>(&trackId_), nullptr};
    char* text = module_->createCommand(handle, event, withExtra ? extra : nullptr, settings.c_str(), &command.length);
    if (text) {
      command.returned = true;
      // Copied before the release on the next line, which ends the life of the module's text.
      command.text = text;
      module_->releaseCommand(handle, text);
    }
    return command;
  }
  Command startJob(const std::string& settings) {
    // A new handle for each job, so no kept settings or script state pass from one case of a table
    // to the next.
    void* handle = start();
    EXPECT_NE(handle, nullptr);
    return run(handle, jobticket::kStartJob, settings);
  }
  std::string fakeLog() const { return tesnav::testing::readFile(logPath_); }

  JobTicketModule* module_ = nullptr;
  CriticalSection lock_;
  FakePaperDB paperDB_;
  FakeMediaTypeDB mediaDB_;
  FakeTrackId trackId_{"TRACK-0001"};
  std::vector<void*> handles_;
  std::string logPath_;
};

// Every line of a command text is one PJL command (the first and the last
// may carry the language switch's escape in front).
void expectOnlyPjlLines(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Only an escape at the very start of a line is taken off. One further in stays and fails the
    // control character check below, and a line of nothing but the escape becomes empty and
    // passes.
    if (line.compare(0, UEL.size(), UEL) == 0) line = line.substr(UEL.size());
    if (!line.empty()) {
      EXPECT_EQ(line.compare(0, 5, "@PJL "), 0) << "line: " << line;
      // The cast matters where char is signed: bytes from 0x80 up would be negative there and
      // would count as below 0x20.
      for (char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << "line: " << line;
    }
    if (end == std::string::npos) break;
    at = end + 2;
  }
}

// A complete settings text without password or key. Because it has no key, a handle keeps its
// parsed settings for later events with the same text.
const char* const kPlainJob = R"({
  "jobname": "Quarterly report", "copies": "2", "duplex": "off", "documentsize": "a4",
  "printsize": "sameasoriginalsize", "standardpages_inputtray": "tray1", "standardpages_mediatype": "plain",
  "resolution": "600", "colorbw": "blackandwhite", "jobtype": "normalprint", "username": "alice"
})";

TEST_F(JobTicketTest, PlainJobGivesThePjlJobAndItsEnd) {
  loadInstalled();
  void* handle = start();
  ASSERT_NE(handle, nullptr);
  Command begin = run(handle, jobticket::kStartJob, kPlainJob);
  // The sizes 210 and 297 come from the converter's keys for a4, the track id from the fake
  // source. There is no PAPER line because the print size is that of the document.
  const std::string expected = UEL +
                               "@PJL JOB NAME=\"Quarterly report\"\r\n"
                               "@PJL SET JOBCHARSET=2\r\n"
                               "@PJL SET TRACKID=\"TRACK-0001\"\r\n"
                               "@PJL SET USERNAME=\"alice\"\r\n"
                               "@PJL SET QTY=2\r\n"
                               "@PJL SET DUPLEX=OFF\r\n"
                               "@PJL SET MEDIASOURCE=TRAY1\r\n"
                               "@PJL SET PAPERWIDTH=210\r\n"
                               "@PJL SET PAPERLENGTH=297\r\n"
                               "@PJL SET MEDIATYPE=PLAIN\r\n"
                               "@PJL SET RESOLUTION=600\r\n"
                               "@PJL SET RENDERMODE=GRAYSCALE\r\n"
                               "@PJL SET JOBTYPE=NORMAL\r\n"
                               "@PJL ENTER LANGUAGE=PCLXL\r\n";
  ASSERT_TRUE(begin.returned);
  EXPECT_EQ(begin.text, expected);
  // The length counts the bytes of the text without its terminating zero.
  EXPECT_EQ(begin.length, static_cast<int32_t>(expected.size()));

  // Same handle and same text as before, so this command works on a copy of the kept settings,
  // converted and filtered again.
  Command end = run(handle, jobticket::kEndJob, kPlainJob);
  ASSERT_TRUE(end.returned);
  EXPECT_EQ(end.text, UEL + "@PJL EOJ NAME=\"Quarterly report\"\r\n" + UEL);
  EXPECT_EQ(end.length, static_cast<int32_t>(end.text.size()));

  // The sample model has nothing to say at the document and page events,
  // and an event without a script gives nothing either.
  for (int32_t event : {2, 3, 4, 5, 6, 7, 8, -1}) {
    Command none = run(handle, event, kPlainJob);
    EXPECT_FALSE(none.returned) << event;
    EXPECT_EQ(none.length, 0) << event;
  }
}

TEST_F(JobTicketTest, DuplexBookletWithStapleAndPrintSize) {
  loadInstalled();
  Command begin = startJob(R"({"jobname": "Handbook", "copies": "10", "duplex": "longedge",
    "booklet": "booklet", "staple": "center", "punch": "off", "printsize": "letter",
    "colorbw": "color", "standardpages_inputtray": "tray2"})");
  ASSERT_TRUE(begin.returned);
  // One duplex value gives two lines: longedge becomes DUPLEX=ON and BINDING=LONGEDGE. Since
  // letter is a print size of its own, a PAPER line now precedes the two measurements.
  EXPECT_NE(begin.text.find("@PJL SET QTY=10\r\n@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n"
                            "@PJL SET BOOKLET=ON\r\n@PJL SET MEDIASOURCE=TRAY2\r\n@PJL SET PAPER=LETTER\r\n"
                            "@PJL SET PAPERWIDTH=216\r\n@PJL SET PAPERLENGTH=279\r\n"),
            std::string::npos)
      << begin.text;
  EXPECT_NE(begin.text.find("@PJL SET RENDERMODE=COLOR\r\n"), std::string::npos);
  EXPECT_NE(begin.text.find("@PJL SET STAPLE=CENTER\r\n"), std::string::npos);
  // A value of off leaves the punch command out entirely instead of sending PUNCH=OFF.
  EXPECT_EQ(begin.text.find("PUNCH"), std::string::npos);
  expectOnlyPjlLines(begin.text);
}

// The printer is asked to impose a booklet exactly where the driver does not:
// the driver imposes one printed on one side.
TEST_F(JobTicketTest, ThePrinterImposesTheBookletsTheDriverDoesNot) {
  loadInstalled();
  // Both booklet kinds are asked for unless duplex is off. A missing duplex counts as not off, as
  // the fifth row shows. Without a booklet value, or with off, duplex makes no difference.
  const struct {
    const char* settings;
    bool asked;
  } cases[] = {
      {R"("booklet": "booklet", "duplex": "off")", false},
      {R"("booklet": "nonreductionbooklet", "duplex": "off")", false},
      {R"("booklet": "booklet", "duplex": "opentoleft")", true},
      {R"("booklet": "nonreductionbooklet", "duplex": "opentotop")", true},
      {R"("booklet": "booklet")", true},
      {R"("booklet": "off", "duplex": "opentoleft")", false},
      {R"("duplex": "opentoleft")", false},
  };
  for (const auto& c : cases) {
    Command begin = startJob(std::string(R"({"jobname": "Handbook", )") + c.settings + "}");
    ASSERT_TRUE(begin.returned) << c.settings;
    EXPECT_EQ(begin.text.find("@PJL SET BOOKLET=ON\r\n") != std::string::npos, c.asked) << c.settings;
    // Also rules out a line with some other value: a booklet that is not asked for is left unsaid,
    // not sent as BOOKLET=OFF.
    EXPECT_EQ(begin.text.find("BOOKLET=") != std::string::npos, c.asked) << c.settings;
  }
}

// The chapter trays and modes go into the job's commands, numbered as the
// pages address them; a list left over while chapters are off says nothing.
TEST_F(JobTicketTest, ChapterTraysAndModesWhileChaptersAreOn) {
  loadInstalled();
  // The range 1-3 is one row and gives number 1, page 5 gives number 2. The leadchapterpage row
  // has no tray and gets no number, hence no CHAPTERMODE3 below.
  const std::string list = R"("chapterpages_setting": "1-3:bothsides:tray2;5:oneside:tray3;7:leadchapterpage:;")";
  Command on = startJob(R"({"jobname": "Chapters", "chapterpages": "on", )" + list + "}");
  ASSERT_TRUE(on.returned);
  EXPECT_NE(on.text.find("@PJL SET CHAPTERMODE1=BOTHSIDES\r\n@PJL SET CHAPTERTRAY1=TRAY2\r\n"
                         "@PJL SET CHAPTERMODE2=ONESIDE\r\n@PJL SET CHAPTERTRAY2=TRAY3\r\n"),
            std::string::npos)
      << on.text;
  EXPECT_EQ(on.text.find("CHAPTERMODE3"), std::string::npos) << on.text;
  expectOnlyPjlLines(on.text);
  Command off = startJob(R"({"jobname": "Chapters", "chapterpages": "off", )" + list + "}");
  ASSERT_TRUE(off.returned);
  // The search minds case, so the job name "Chapters" in the same text does not match.
  EXPECT_EQ(off.text.find("CHAPTER"), std::string::npos) << off.text;
}

TEST_F(JobTicketTest, LockedJobSendsOnlyEncodedPasswordsAndCodes) {
  loadInstalled();
  Command begin = startJob(R"({"jobname": "Payroll", "jobtype": "lockedprint", "userid": "tanaka",
    "jobpasswordgeneration": "3",
    "password": "secret42", "usercode": "12345", "billingcode": "dept7", "userauthentication": "on",
    "withencryption": "on", "loginusername": "alice", "loginpassword": "login",
    "driverencryptionkey": "K3y"})");
  ASSERT_TRUE(begin.returned);
  // Generation 3 runs the job password through B and then A.
  const std::string jobPassword = codeA(codeB("secret42"));
  // The login password goes through C and then A because withencryption is on, although the job
  // password in the same text is of generation 3.
  const std::string loginPassword = codeA(codeC(u"alice", "login", u"K3y"));
  // The billing code is coded with A and then written as Base64.
  const std::string billing = (Base64EncodeText(codeA("dept7")));
  EXPECT_NE(begin.text.find("@PJL SET JOBTYPE=LOCKED\r\n@PJL SET USERID=\"tanaka\"\r\n"
                            "@PJL SET JOBPASSWORD=\"" +
                            jobPassword +
                            "\"\r\n"
                            "@PJL SET USERCODE=\"12345\"\r\n@PJL SET BILLINGCODE=\"" +
                            billing +
                            "\"\r\n"
                            "@PJL SET AUTHENTICATIONUSERNAME=\"alice\"\r\n"
                            "@PJL SET AUTHENTICATIONPASSWORD=\"" +
                            loginPassword + "\"\r\n"),
            std::string::npos)
      << begin.text;
  // "login" is searched with a closing quote, the way it would end if it were sent as a quoted
  // value.
  for (const char* secret : {"secret42", "login\"", "K3y", "dept7"})
    EXPECT_EQ(begin.text.find(secret), std::string::npos) << secret;
  // The converter's client was made once; Tesk.Encrypt made its own.
  EXPECT_NE(fakeLog().find("jobcode: create 4"), std::string::npos);
  EXPECT_NE(fakeLog().find("jobcode: create 2"), std::string::npos);
}

// Each job type of the model with what its jobs carry: the user ID they are
// filed under, the document's name, the passwords (encoded only). A job
// without what its type needs is refused, a locked one never printed open.
TEST_F(JobTicketTest, EveryJobTypeCarriesWhatItNeeds) {
  loadInstalled();
  const std::string ds = codeA(codeB("77"));
  // The two document server types share JOBTYPE=DOCUMENTSERVER and differ in the color line,
  // FULLCOLOR or RGB. A normal print drops the user ID even when the settings hold one.
  const struct {
    const char* settings;
    std::vector<std::string> lines;  // in this order, one after the other
    std::vector<const char*> absent;
  } cases[] = {
      {R"("jobtype": "normalprint", "userid": "tanaka")", {"@PJL SET JOBTYPE=NORMAL\r\n"}, {"USERID"}},
      {R"("jobtype": "sampleprint", "userid": "tanaka")",
       {"@PJL SET JOBTYPE=SAMPLE\r\n", "@PJL SET USERID=\"tanaka\"\r\n"},
       {"DOCUMENTNAME", "JOBPASSWORD"}},
      {R"("jobtype": "lockedprint", "userid": "tanaka", "password": "9876")",
       {"@PJL SET JOBTYPE=LOCKED\r\n", "@PJL SET USERID=\"tanaka\"\r\n",
        "@PJL SET JOBPASSWORD=\"" + codeA(codeB("9876")) + "\"\r\n"},
       {"DOCUMENTNAME"}},
      {R"("jobtype": "holdprint", "userid": "tanaka", "filename": "minutes")",
       {"@PJL SET JOBTYPE=HOLD\r\n", "@PJL SET USERID=\"tanaka\"\r\n", "@PJL SET DOCUMENTNAME=\"minutes\"\r\n"},
       {"JOBPASSWORD"}},
      {R"("jobtype": "storedprint", "userid": "tanaka", "filename": "forms", "password": "6543")",
       {"@PJL SET JOBTYPE=STORED\r\n", "@PJL SET USERID=\"tanaka\"\r\n", "@PJL SET DOCUMENTNAME=\"forms\"\r\n",
        "@PJL SET JOBPASSWORD=\"" + codeA(codeB("6543")) + "\"\r\n"},
       {}},
      {R"("jobtype": "documentserver", "userid": "tanaka", "documentserver_filename": "plans",
          "documentserver_password": "77", "username": "Tanaka")",
       {"@PJL SET JOBTYPE=DOCUMENTSERVER\r\n", "@PJL SET USERID=\"tanaka\"\r\n",
        "@PJL SET DOCUMENTNAME=\"plans\"\r\n", "@PJL SET DOCUMENTSERVERCOLOR=FULLCOLOR\r\n",
        "@PJL SET DOCUMENTSERVERPASSWORD=\"" + ds + "\"\r\n"},
       {"@PJL SET JOBPASSWORD"}},
      {R"("jobtype": "documentserverrgb", "userid": "tanaka", "documentserver_filename": "plans")",
       {"@PJL SET JOBTYPE=DOCUMENTSERVER\r\n", "@PJL SET USERID=\"tanaka\"\r\n",
        "@PJL SET DOCUMENTNAME=\"plans\"\r\n", "@PJL SET DOCUMENTSERVERCOLOR=RGB\r\n"},
       {"PASSWORD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    // Generation 3 is set for all cases, which is why the expected passwords are coded with B and
    // then A.
    Command begin = startJob(std::string(R"({"jobname": "Typed", "jobpasswordgeneration": "3", )") + c.settings + "}");
    ASSERT_TRUE(begin.returned);
    std::string expected;
    // Joined into one string, so the find below checks that the lines stand next to each other and
    // in order, not merely that each is present.
    for (const std::string& line : c.lines) expected += line;
    EXPECT_NE(begin.text.find(expected), std::string::npos) << begin.text;
    for (const char* word : c.absent) EXPECT_EQ(begin.text.find(word), std::string::npos) << word;
    // 77 is searched with its quotes, since the two digits alone could turn up inside another
    // value.
    for (const char* secret : {"9876", "6543", "\"77\""}) EXPECT_EQ(begin.text.find(secret), std::string::npos);
    expectOnlyPjlLines(begin.text);
  }
  // Refused: no job commands at all, so the job does not print.
  for (const char* settings : {R"("jobtype": "lockedprint", "userid": "tanaka")",
                               R"("jobtype": "lockedprint", "userid": "tanaka", "password": "")",
                               R"("jobtype": "storedprint", "userid": "tanaka", "filename": "forms")",
                               R"("jobtype": "holdprint", "filename": "minutes")",
                               R"("jobtype": "secured", "userid": "tanaka", "password": "9876")"}) {
    Command refused = startJob(std::string(R"({"jobname": "Typed", "jobpasswordgeneration": "3", )") + settings + "}");
    EXPECT_FALSE(refused.returned) << settings;
    // -1 marks a failed command, as against the 0 of an event with nothing to send.
    EXPECT_EQ(refused.length, -1) << settings;
  }
}

TEST_F(JobTicketTest, HostileValuesCannotEndOrStartACommand) {
  loadInstalled();
  Command begin = startJob(R"({"jobname": "Evil\"\r\n@PJL SET KILL=ON\r\n\u001b%-12345X",
    "username": "bob\"\r\n@PJL SET X=1", "usercode": "12 34", "standardpages_inputtray": "tray1\r\n@PJL SET Y=1",
    "resolution": "600\n@PJL", "jt_trackid": "id\"\r\nZ", "jt_paper_jobcommand": "A4\r\n@PJL SET Z=1",
    "staple": "left\"\r\n@PJL ECHO", "loginusername": "eve\"\n@PJL", "userauthentication": "on",
    "copies": "1\r\n@PJL SET QTY=99"})");
  ASSERT_TRUE(begin.returned);
  expectOnlyPjlLines(begin.text);
  // The quote has become an apostrophe and the line breaks and the escape character are gone. What
  // is left is one harmless run of text inside the quoted job name.
  EXPECT_NE(begin.text.find("@PJL JOB NAME=\"Evil'@PJL SET KILL=ON%-12345X\"\r\n"), std::string::npos) << begin.text;
  EXPECT_EQ(begin.text.find("@PJL SET USERNAME"), std::string::npos);  // cleared: held a quote
  // The name is cleared like the user name above, but with authentication on its line is still
  // written, with an empty value.
  EXPECT_NE(begin.text.find("@PJL SET AUTHENTICATIONUSERNAME=\"\"\r\n"), std::string::npos);
  EXPECT_EQ(begin.text.find("USERCODE"), std::string::npos);  // cleared: held a space
  // Only letters and digits of the tray remain, in upper case: "tray1", line break, "@PJL SET Y=1"
  // becomes TRAY1PJLSETY1.
  EXPECT_NE(begin.text.find("@PJL SET MEDIASOURCE=TRAY1PJLSETY1\r\n"), std::string::npos);
  // The settings bring their own jt_trackid, which wins over the host's TRACK-0001 and still
  // passes the filters.
  EXPECT_NE(begin.text.find("@PJL SET TRACKID=\"id'Z\"\r\n"), std::string::npos);
  // Only the digits of the copies count: the 1 before the line break and the 99 after it join to
  // 199.
  EXPECT_NE(begin.text.find("@PJL SET QTY=199\r\n"), std::string::npos);
  // The search starts behind the opening escape, so any further one in the text would be found.
  EXPECT_EQ(begin.text.find(UEL, UEL.size()), std::string::npos);
}

TEST_F(JobTicketTest, BadCallsAnswerTheirFailureValue) {
  loadInstalled();
  // Host module, lock and names are each required; a null for any one of them gives no handle.
  EXPECT_EQ(module_->initialize(nullptr, &lock_, kNames), nullptr);
  EXPECT_EQ(module_->initialize(module_->handle(), nullptr, kNames), nullptr);
  EXPECT_EQ(module_->initialize(module_->handle(), &lock_, nullptr), nullptr);
  void* handle = start();
  ASSERT_NE(handle, nullptr);

  // Not JSON, or no text: null, the length left as the caller set it.
  for (const char* text : {"{\"jobname\": ", "jobname", ""}) {
    Command bad = run(handle, jobticket::kStartJob, text);
    EXPECT_FALSE(bad.returned) << text;
    EXPECT_EQ(bad.length, 12345) << text;
  }
  int32_t length = 7;
  EXPECT_EQ(module_->createCommand(handle, 0, nullptr, nullptr, &length), nullptr);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(module_->createCommand(nullptr, 0, nullptr, "{}", &length), nullptr);
  EXPECT_EQ(length, 7);
  // The length pointer is required: without it there is no command, even for a valid handle and
  // text.
  EXPECT_EQ(module_->createCommand(handle, 0, nullptr, "{}", nullptr), nullptr);
  // Null arguments to release and finalize must be accepted quietly; getting past these calls is
  // the whole check.
  module_->releaseCommand(handle, nullptr);
  module_->releaseCommand(nullptr, nullptr);
  module_->finalize(nullptr);

  // An array root is an empty job; a number member arrives as "".
  Command array = run(handle, jobticket::kStartJob, "[1, 2]");
  ASSERT_TRUE(array.returned);
  // 16 is the length of @PJL JOB NAME="" after the escape. Only the beginning is compared, since
  // charset and track id follow.
  EXPECT_EQ(array.text.compare(0, UEL.size() + 16, UEL + "@PJL JOB NAME=\"\""), 0) << array.text;
  Command number = run(handle, jobticket::kEndJob, R"({"jobname": 42})");
  ASSERT_TRUE(number.returned);
  EXPECT_EQ(number.text, UEL + "@PJL EOJ NAME=\"\"\r\n" + UEL);
  // Without the job extra record nothing is converted, the job still runs.
  Command bare = run(handle, jobticket::kStartJob, kPlainJob, false);
  ASSERT_TRUE(bare.returned);
  EXPECT_EQ(bare.text.find("JOBCHARSET"), std::string::npos);
  EXPECT_EQ(bare.text.find("TRACKID"), std::string::npos);
}

// --- a driver folder of its own, with probe scripts -----------------------

const char* const kDumpScript = R"(
function generate_command(t)
  local names = {}
  for name in pairs(t) do names[#names + 1] = name end
  table.sort(names)
  local out = {}
  for _, name in ipairs(names) do out[#out + 1] = name .. "=" .. t[name] .. "\n" end
  return table.concat(out)
end)";

// Each result is shown as Base64, or as "nil", so that arbitrary bytes can be compared as text.
// The second half probes which Lua libraries and modules a script can reach.
const char* const kEncodeScript = R"(
Tesk.require("Tesk.Encrypt")
Tesk.require("Base64")
function generate_command(t)
  local function show(v) if v == nil then return "nil" end return Base64.encode(v) end
  return table.concat({show(Tesk.Encrypt.encode("c", "data")), show(Tesk.Encrypt.encode("A")),
    show(Tesk.Encrypt.encode("Z", "x")), show(Tesk.Encrypt.encode("A", 5)),
    show(Tesk.Encrypt.encode("b", "ab\0cd")), tostring(io), tostring(os.execute),
    tostring(package), tostring(debug), tostring(load), tostring(Tesk.require("Native"))}, ",")
end)";

class ProbeFolderTest : public JobTicketTest {
 protected:
  // The module copied into a folder of its own with the job-code library,
  // an ini and an archive of the given job command scripts.
  void makeFolder(const std::vector<zipfixture::Entry>& scripts) {
    folder_ = new FakeDriverFolder(FakeDriverFolder::driverLibrary("tesnavgj.dll"), "tesnavgj.dll");
    folder_->add(FakeDriverFolder::driverLibrary("tjobcode64.dll"), "tjobcode64.dll");
    // The ini names the job-code library and the archive, so both names must match the files put
    // into the folder here.
    folder_->ini("[common_scope]\nJobCode_DllName=tjobcode64.dll\nArchive_FileName=probe.cfz\n");
    ASSERT_TRUE(zipfixture::writeZip(folder_->folder() + "/probe.cfz", scripts));
    load(folder_->folder() + "/tesnavgj.dll");
  }
  // The base class finalizes the handles and drops the module first; only then does the folder it
  // was loaded from go.
  void TearDown() override {
    JobTicketTest::TearDown();
    delete folder_;
  }
  static zipfixture::Entry script(const std::string& name, const std::string& text) {
    // The folder inside the archive where job command scripts are looked up; the file name then
    // picks the event, such as startjob.lua for event 0.
    return {"script/lua/jobcommand/" + name, text};
  }
  FakeDriverFolder* folder_ = nullptr;
};

TEST_F(ProbeFolderTest, ScriptsSeeFilteredSettingsWithoutSecrets) {
  makeFolder({script("startjob.lua", kDumpScript)});
  Command dump = startJob(R"({"jobname": "a\tb", "password": "secret42", "jobpasswordgeneration": "2",
    "driverencryptionkey": "K3y", "loginpassword": "pw", "documentserver_password": "ds",
    "custommediatype_info": "m1\n1\n\nm2\r\n2\n\n\n\n", "free": "x\"\r\ny", "jt_custommedianame9": "n\n9",
    "username": "tab\there"})");
  ASSERT_TRUE(dump.returned);
  const std::string& t = dump.text;
  EXPECT_NE(t.find("\njobname=ab\n"), std::string::npos) << t;
  // "free" has no filter of its own: the guard alone turns the quote into an apostrophe and drops
  // the line break.
  EXPECT_NE(t.find("\nfree=x'y\n"), std::string::npos);
  EXPECT_NE(t.find("\njt_custommedianame9=n9\n"), std::string::npos);
  EXPECT_NE(t.find("\njt_custommedianame2=m2\n"), std::string::npos);  // its carriage return dropped
  EXPECT_NE(t.find("\njt_jobpassword2=" + codeA("secret42") + "\n"), std::string::npos);
  EXPECT_NE(t.find("\njt_documentserver_password2=" + codeA("ds") + "\n"), std::string::npos);
  EXPECT_NE(t.find("\nusername=tabhere\n"), std::string::npos);
  // The leading line feeds tie two searches to whole names. driverencryptionkey and loginpassword
  // are searched bare, which also rules out any longer key that contains them.
  for (const char* gone : {"\npassword=", "driverencryptionkey", "loginpassword", "\ndocumentserver_password="})
    EXPECT_EQ(t.find(gone), std::string::npos) << gone;
}

// A page listed twice in the chapter pages: the job's commands see one
// chapter tray, the one the PCL XL side addresses as index 1.
TEST_F(ProbeFolderTest, ChapterPagesListedTwiceGiveOneChapterTray) {
  makeFolder({script("startjob.lua", kDumpScript)});
  Command dump = startJob(R"({"jobname": "Chapters", "chapterpages": "on",
    "chapterpages_setting": "3:oneside:tray1;3:bothsides:tray2"})");
  ASSERT_TRUE(dump.returned);
  const std::string& t = dump.text;
  EXPECT_NE(t.find("\njt_chaptertray1=tray1\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\njt_chaptermode1=oneside\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("jt_chaptertray2"), std::string::npos) << t;
  EXPECT_EQ(t.find("jt_chaptermode2"), std::string::npos) << t;
}

// A handle keeps the settings of the text it parsed last: every command
// still sees its own text's settings, converted and filtered afresh.
TEST_F(ProbeFolderTest, EachCommandSeesItsOwnTextsSettings) {
  // Both events get the same script, so their dumps can be compared directly.
  makeFolder({script("startjob.lua", kDumpScript), script("endjob.lua", kDumpScript)});
  void* handle = start();
  ASSERT_NE(handle, nullptr);
  // Carries the driver key, so the handle does not keep its settings and parses it again for each
  // command. The second text has no key and is kept.
  const std::string first = R"({"jobname": "First", "password": "secret42", "jobpasswordgeneration": "2",
    "driverencryptionkey": "K3y",
    "custommediatype_info": "m1\n1\n\n"})";
  const std::string second = R"({"jobname": "Second", "copies": "3"})";
  const Command start = run(handle, jobticket::kStartJob, first);
  ASSERT_TRUE(start.returned);
  EXPECT_NE(start.text.find("\njobname=First\n"), std::string::npos) << start.text;
  EXPECT_NE(start.text.find("\njt_jobpassword2=" + codeA("secret42") + "\n"), std::string::npos) << start.text;
  EXPECT_NE(start.text.find("\njt_custommedianame1=m1\n"), std::string::npos) << start.text;
  EXPECT_EQ(start.text.find("driverencryptionkey"), std::string::npos) << start.text;
  for (int32_t event : {jobticket::kEndJob, jobticket::kStartJob}) {
    const Command again = run(handle, event, first);
    ASSERT_TRUE(again.returned) << event;
    // The whole dump must match, coded password included: no earlier conversion or removal may
    // show in a later command.
    EXPECT_EQ(again.text, start.text) << event;
  }
  const Command other = run(handle, jobticket::kEndJob, second);
  ASSERT_TRUE(other.returned);
  EXPECT_NE(other.text.find("\njobname=Second\n"), std::string::npos) << other.text;
  // copies sorts first, so its line has no line feed before it; one is added to make the search
  // work.
  EXPECT_NE(("\n" + other.text).find("\ncopies=3\n"), std::string::npos) << other.text;
  EXPECT_EQ(other.text.find("First"), std::string::npos) << other.text;
  EXPECT_EQ(other.text.find("jt_jobpassword2"), std::string::npos) << other.text;
  // The handle now keeps the settings of the second text, which must not be taken for those of the
  // first.
  EXPECT_EQ(run(handle, jobticket::kEndJob, first).text, start.text);
}

TEST_F(ProbeFolderTest, EncryptModuleKeepsTheFirstCommandsIdentity) {
  makeFolder({script("startjob.lua", kDumpScript), script("endjob.lua", kEncodeScript)});
  void* handle = start();
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(run(handle, 0, R"({"loginusername": "alice", "driverencryptionkey": "K3y"})").returned);
  // This command brings another login name and key, yet the coding expected below is still that of
  // alice and K3y from the first command.
  Command encoded = run(handle, 1, R"({"loginusername": "mallory", "driverencryptionkey": "other"})");
  ASSERT_TRUE(encoded.returned);
  // C codes "data" with the kept identity. A missing text, the unknown letter Z and a number
  // instead of a string give nil. Lower-case b works, and its text ends at the zero byte, so "ab"
  // comes back reversed as "ba". The five library probes give nil, and requiring Native gives
  // false.
  const std::string expected = (Base64EncodeText(codeC(u"alice", "data", u"K3y"))) + ",nil,nil,nil," +
                               (Base64EncodeText("ba")) + ",nil,nil,nil,nil,nil,false";
  EXPECT_EQ(encoded.text, expected);
}

TEST_F(ProbeFolderTest, FailingScriptsGiveMinusOneAndTheNextRunWorks) {
  // Events 0 to 7 in order. Event 1 returns nil, 2 a number, 3 a table; 4 raises an error, 5
  // defines no function and 7 does not compile.
  makeFolder({script("startjob.lua", "function generate_command(t) return 'ok:' .. (t.jobname or '') end"),
              script("endjob.lua", "function generate_command(t) return nil end"),
              script("startdoc.lua", "function generate_command(t) return 42 end"),
              script("enddoc.lua", "function generate_command(t) return {} end"),
              script("startphysicalpage.lua", "function generate_command(t) error('boom') end"),
              script("endphysicalpage.lua", "x = 1"),
              script("startlogicalpage.lua", "function generate_command(t) return 'abc\\0def' end"),
              script("endlogicalpage.lua", "function generate_command(t) return ( end")});
  void* handle = start();
  ASSERT_NE(handle, nullptr);
  // Event 5 runs after startjob.lua has defined generate_command in the same handle. It must still
  // fail, so a function from an earlier script may not be used in its place.
  for (int32_t event : {1, 2, 3, 4, 5, 7}) {
    Command failed = run(handle, event, "{}");
    EXPECT_FALSE(failed.returned) << event;
    EXPECT_EQ(failed.length, -1) << event;
    Command next = run(handle, 0, R"({"jobname": "again"})");
    EXPECT_EQ(next.text, "ok:again") << event;
  }
  Command cut = run(handle, 6, "{}");
  // The script returns seven bytes with a zero after "abc"; text and length both end at that zero.
  EXPECT_EQ(cut.text, "abc");
  EXPECT_EQ(cut.length, 3);
}

TEST_F(ProbeFolderTest, OnlyTheDriversOwnArchiveRuns) {
  // The spelling StartDoc.lua does not serve event 2: names in the archive are matched with their
  // case. The explicit length 6 keeps the zero byte in endjob.lua, which begins with Lua's mark
  // for a precompiled chunk and has to fail.
  makeFolder({script("startjob.lua", "function generate_command(t) return 'archive' end"),
              script("StartDoc.lua", "function generate_command(t) return 'case' end"),
              script("endjob.lua", std::string("\x1bLua\x52\x00", 6) + "compiled")});
  // Copies in the user's folder of local storage never stand in.
  const std::string user = tesnav::nativePath(LocalStorage::buildFolder(kNames[0], kNames[1], false));
  // startjob.lua exists in both places and the archive's copy has to run. enddoc.lua exists only
  // here, so event 3 has to find no script.
  tesnav::testing::writeFile(user + "script/lua/jobcommand/startjob.lua",
                             "function generate_command(t) return 'user' end");
  tesnav::testing::writeFile(user + "script/lua/jobcommand/enddoc.lua",
                             "function generate_command(t) return 'user' end");
  void* handle = start();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(run(handle, 0, "{}").text, "archive");
  Command binary = run(handle, 1, "{}");
  EXPECT_FALSE(binary.returned);
  EXPECT_EQ(binary.length, -1);
  // Neither the differently spelled name nor the user's copy counts as a script, so both events
  // report 0 and not -1.
  for (int32_t event : {2, 3}) {
    Command none = run(handle, event, "{}");
    EXPECT_FALSE(none.returned);
    EXPECT_EQ(none.length, 0);
  }
}

TEST_F(ProbeFolderTest, HandlesHaveTheirOwnLuaStates) {
  // The count is raised in the body of the script, outside the function. Going from 1 to 2 shows
  // that the body runs for each command and that globals last as long as the handle.
  makeFolder({script("startjob.lua",
                     "count = (count or 0) + 1\n"
                     "function generate_command(t) return tostring(count) end")});
  void* first = start();
  void* second = start();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(run(first, 0, "{}").text, "1");
  EXPECT_EQ(run(first, 0, "{}").text, "2");
  EXPECT_EQ(run(second, 0, "{}").text, "1");
  finish(first);
  // Finalizing the first handle must leave the second one's state in place, so its count goes on
  // to 2.
  EXPECT_EQ(run(second, 0, "{}").text, "2");
}

TEST_F(ProbeFolderTest, WithoutTheArchiveNoEventHasAScript) {
  makeFolder({});
  // A missing archive does not stop a handle from being made. Its events then simply have no
  // script, which gives length 0 and not the -1 of a failure.
  folder_->ini("[common_scope]\nJobCode_DllName=tjobcode64.dll\nArchive_FileName=missing.cfz\n");
  void* handle = start();
  ASSERT_NE(handle, nullptr);
  Command none = run(handle, 0, kPlainJob);
  EXPECT_FALSE(none.returned);
  EXPECT_EQ(none.length, 0);
}

}  // namespace
