// The driver log through the stand-in of tdrvlg64.dll, installed in the
// system folder of each test's fresh root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DriverLog.h"
#include "XLSettingsPrintMode.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

using tesnav::testing::readFile;

// Runs the driver log against a fake library and checks both the record it writes and the calls it
// makes. SetUp installs the library and points its call log at a temporary file, and a test may
// script its answers through TESNAV_FAKE_DRVLOG before writing. DriverLog::create then decides
// between a real and a null log, and writeRecord turns settings, counters and the sources given
// here into one record. The record is read back as name=value lines with record(), the library
// calls with calls(). Environment variables outlast a test, so SetUp puts them back to a known
// state each time.
class FakeSources : public DriverLogSources {
 public:
  // The ids cover the cases of the page counters: 0, 1 and 1005 have a counter of their own, while
  // 30 and 5000 have none. A paper not listed has no id at all.
  std::map<std::u16string, int32_t> ids{{u"a4", 0}, {u"a3", 1}, {u"sra3", 1005}, {u"odd", 30}, {u"huge", 5000}};
  bool paperLogId(const std::u16string& paper, int32_t& id) const override {
    auto it = ids.find(paper);
    if (it == ids.end()) return false;
    id = it->second;
    return true;
  }
  std::u16string paperLogText(const std::u16string& paper) const override { return paper == u"a4" ? u"A4 plain" : u""; }
  // Only "thick" is known. For other names the outputs stay untouched and the result is false,
  // which the "plain" case below relies on.
  bool mediaTypeValues(const std::u16string& mediaType, int32_t& first, int32_t& second) const override {
    if (mediaType != u"thick") return false;
    first = 3, second = 103;
    return true;
  }
  const char* trackId() const override { return "TRK0001"; }
};

class DriverLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeLog_ = tesnav::testing::tempFolder("drvlog") + "/fake.log";
    setenv("TESNAV_FAKE_LOG", fakeLog_.c_str(), 1);
    // A script set by an earlier test in the same process would otherwise still steer the library.
    unsetenv("TESNAV_FAKE_DRVLOG");
    const std::string system = tesnav::nativePath(systemFolder());
    std::filesystem::create_directories(system);
    // The copy must be in place before a test calls create, which gives a null log when the
    // library is not there.
    std::filesystem::copy_file(std::string(TESNAV_DRIVER_DIR) + "/tdrvlg64.dll", system + "/tdrvlg64.dll",
                               std::filesystem::copy_options::overwrite_existing);
  }
  static std::u16string systemFolder() {
    WCHAR folder[MAX_PATH] = {};
    // GetSystemDirectoryW returns the length without the terminator, which is the length the
    // string needs.
    return std::u16string(folder, GetSystemDirectoryW(folder, MAX_PATH));
  }
  static std::string logFile(const std::string& name = "CoreDrvLog.log") {
    const std::string path = DriverLogFolder() + "\\" + name;  // ASCII here
    return tesnav::nativePath(std::u16string(path.begin(), path.end()));
  }
  // The fields of the one record written, as name -> value.
  static std::map<std::string, std::string> record(const std::string& name = "CoreDrvLog.log") {
    std::map<std::string, std::string> fields;
    std::istringstream in(readFile(logFile(name)));
    for (std::string line; std::getline(in, line);) {
      size_t at = line.find('=');
      if (at != std::string::npos) fields[line.substr(0, at)] = line.substr(at + 1);
    }
    return fields;
  }
  // Gives the library's calls in order, one line each. The file keeps growing during a test, so a
  // test that writes again must empty it first if it wants only the new calls.
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(fakeLog_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string fakeLog_;
};

TEST_F(DriverLogTest, LoggingOffOrAccountingClientGivesTheNullLog) {
  // An empty mode and "0" both mean off. Later tests turn logging on with "1" and with "on".
  for (const char16_t* mode : {u"", u"0"}) {
    std::unique_ptr<DriverLogInterface> log = DriverLog::create(mode);
    EXPECT_NE(dynamic_cast<NullDriverLog*>(log.get()), nullptr);
  }
  // The temporary unique_ptr lives until the end of the full expression, so the cast looks at a
  // live object.
  EXPECT_NE(dynamic_cast<DriverLog*>(DriverLog::create(u"1").get()), nullptr);
  // Each key is tried alone, so any one of them must be enough to silence the log.
  for (const std::u16string& key : AccountingClientKeys()) {
    HKEY handle = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
        ERROR_SUCCESS);
    DWORD version = 2;
    RegSetValueExW(handle, u"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), sizeof version);
    RegCloseKey(handle);
    EXPECT_NE(dynamic_cast<NullDriverLog*>(DriverLog::create(u"1").get()), nullptr);
    // The key must go before the next round, or that round would pass because of this one. The
    // check after it also shows that create looks at the registry anew each time.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    EXPECT_NE(dynamic_cast<DriverLog*>(DriverLog::create(u"1").get()), nullptr);
  }
  // Without the library there is nothing to log with.
  std::filesystem::remove(tesnav::nativePath(systemFolder()) + "/tdrvlg64.dll");
  EXPECT_NE(dynamic_cast<NullDriverLog*>(DriverLog::create(u"1").get()), nullptr);
  // Choosing a log must not write anything, whichever kind is chosen.
  for (const std::string& call : calls()) EXPECT_EQ(call.find("tdrvlg64: write"), std::string::npos) << call;
}

TEST_F(DriverLogTest, JobRecordCarriesTheSettingsWithIdentitiesMasked) {
  XLSettingsPrintMode settings({{u"loggingmode", u"1"},
                                {u"hostmachinename", u"WS-0042"},
                                {u"windowslogonusername", u"alice"},
                                {u"drivername", u"Office Printer"},
                                {u"portname", u"IP_10.0.0.5"},
                                {u"jobname", u"Report.docx"},
                                {u"userid", u"alice01"},
                                {u"usercode", u"314159"},
                                {u"loginusername", u"alice.smith"},
                                {u"copies", u"3"},
                                {u"duplex", u"opentoleft"},
                                {u"layout", u"6pagespersheet"},
                                {u"staple", u"2atleft"},
                                {u"colorbw", u"blackandwhite"},
                                {u"standardpages_inputtray", u"largecapacitytray"},
                                {u"standardpages_mediatype", u"thick"},
                                {u"jobtype", u"lockedprint"},
                                {u"booklet", u"nonreductionbooklet"},
                                {u"ringbinding", u"ringbindingtoppunchonly"},
                                {u"perfectbinding", u"on"},
                                {u"economycolormode", u"on"}});
  std::unique_ptr<DriverLogInterface> log = DriverLog::create(u"1");
  auto* driverLog = dynamic_cast<DriverLog*>(log.get());
  ASSERT_NE(driverLog, nullptr);
  // The temporary sources live until writeRecord returns, so the log must not keep a reference to
  // them.
  ASSERT_TRUE(driverLog->writeRecord(settings, FakeSources()));

  std::map<std::string, std::string> r = record();
  // Names that identify a user or machine become eight asterisks whatever their length, so "alice"
  // and "alice.smith" look the same. The user code is not masked but reported as (none). Fields
  // with no setting, such as slipsheet, hold -9, and economycolormode appears under tonersaving.
  const std::map<std::string, std::string> expected = {{"type", "10"},
                                                       {"head", "-1"},
                                                       {"head4", "255"},
                                                       {"head8", "-1"},
                                                       {"hostmachinename", "********"},
                                                       {"windowslogonusername", "********"},
                                                       {"userid", "********"},
                                                       {"loginusername", "********"},
                                                       {"usercode", "(none)"},
                                                       {"drivername", "Office Printer"},
                                                       {"portname", "IP_10.0.0.5"},
                                                       {"jobname", "Report.docx"},
                                                       {"copies", "3"},
                                                       {"duplex", "1"},
                                                       {"layout", "5"},
                                                       {"staple", "2"},
                                                       {"colorbw", "1"},
                                                       {"inputtray", "100"},
                                                       {"mediatype1", "3"},
                                                       {"mediatype2", "103"},
                                                       {"jobtype", "3"},
                                                       {"booklet", "4"},
                                                       {"ringbinding", "1"},
                                                       {"perfectbinding", "1"},
                                                       {"tonersaving", "1"},
                                                       {"slipsheet", "-9"},
                                                       {"trackid", "TRK0001"},
                                                       {"zero452", "0"},
                                                       {"one488", "1"},
                                                       {"seven496", "7"},
                                                       {"max500", "2147483647"},
                                                       {"firstpaper", "(none)"},
                                                       {"driverfilename", "(none)"}};
  // operator[] gives an empty string for a name the record lacks, so a missing field fails the
  // comparison and does not go unnoticed.
  for (const auto& field : expected) EXPECT_EQ(r[field.first], field.second) << field.first;
  // Nothing of the codes and names reached the file in any form.
  const std::string file = readFile(logFile());
  // Searching the whole file also catches a value that slipped into some other field. "alice"
  // covers alice01 and alice.smith too, since both contain it.
  for (const char* secret : {"314159", "alice", "WS-0042"}) EXPECT_EQ(file.find(secret), std::string::npos) << secret;
}

TEST_F(DriverLogTest, SettingsVariantsAndTheDefaultsTheyLeave) {
  // Values that are off or unknown keep the default -9, as duplex "off" and layout
  // "3pagespersheet" do. With slipsheet on, the transparency tray and media type are reported in
  // place of the standard ones: bypasstray gives 254 and not the value of tray1. A media type the
  // sources do not know gives 0 and 0, while one never set stays at -9.
  struct Case {
    std::map<std::u16string, std::u16string> settings;
    std::map<std::string, std::string> fields;
  } cases[] = {
      {{{u"duplex", u"off"}, {u"layout", u"9pagespersheet"}}, {{"duplex", "-9"}, {"layout", "3"}}},
      {{{u"slipsheet", u"on"},
        {u"standardpages_inputtray", u"tray1"},
        {u"transparency_inputtray", u"bypasstray"},
        {u"transparency_mediatype", u"plain"}},
       {{"slipsheet", "1"}, {"inputtray", "254"}, {"mediatype1", "0"}, {"mediatype2", "0"}}},
      {{{u"layout", u"3pagespersheet"}, {u"tonersaving", u"off"}, {u"economycolormode", u"off"}},
       {{"layout", "-9"}, {"tonersaving", "-9"}, {"inputtray", "-9"}, {"mediatype1", "-9"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    XLSettingsPrintMode settings(c.settings);
    // The cases share one log folder, so each writes to its own file and cannot read back the
    // record of the case before.
    const std::string file = "case" + std::to_string(++n) + ".log";
    settings.set(u"loggingfilename", std::u16string(file.begin(), file.end()));
    std::unique_ptr<DriverLogInterface> log = DriverLog::create(u"on");
    ASSERT_TRUE(dynamic_cast<DriverLog&>(*log).writeRecord(settings, FakeSources()));
    std::map<std::string, std::string> r = record(file);
    for (const auto& field : c.fields) EXPECT_EQ(r[field.first], field.second) << n << " " << field.first;
  }
}

TEST_F(DriverLogTest, OnlyTheFirstTypeTheFormatterKnowsIsWrittenOnce) {
  // The formatter now refuses the types from 10 down to 7 and accepts 6, so the writer has to step
  // down to it.
  setenv("TESNAV_FAKE_DRVLOG", "types=6", 1);
  XLSettingsPrintMode settings;
  std::unique_ptr<DriverLogInterface> log = DriverLog::create(u"1");
  ASSERT_TRUE(dynamic_cast<DriverLog&>(*log).writeRecord(settings, FakeSources()));
  // The accepted type is asked for twice, first for the size of the buffer and then for the record
  // itself. Nothing below 6 is tried after that.
  const std::vector<std::string> expected = {"tdrvlg64: init version=3 flags=4", "tdrvlg64: format type=10 refused",
                                             "tdrvlg64: format type=9 refused",  "tdrvlg64: format type=8 refused",
                                             "tdrvlg64: format type=7 refused",  "tdrvlg64: format type=6 size=",
                                             "tdrvlg64: format type=6"};
  std::vector<std::string> got = calls();
  // One more call than listed is expected, the write, which is compared in full further down. The
  // ASSERT also keeps the loop inside the vector.
  ASSERT_EQ(got.size(), expected.size() + 1);
  // Only the beginning is compared, because a line may go on with details such as the size, which
  // this test leaves open.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i].substr(0, expected[i].size()), expected[i]);
  EXPECT_EQ(got.back(), "tdrvlg64: write folder=" + DriverLogFolder() + " file=CoreDrvLog.log mode=64 type=6 flags=0");

  // No type known, or a failing initialisation: nothing is written.
  for (const char* script : {"types=11", "init"}) {
    // The log object from above is used again, so the new script must take effect inside
    // writeRecord and not only in create.
    setenv("TESNAV_FAKE_DRVLOG", script, 1);
    // Emptying the file removes the successful write from the first half, which would otherwise be
    // found by the search below.
    std::ofstream(fakeLog_, std::ios::trunc);
    EXPECT_FALSE(dynamic_cast<DriverLog&>(*log).writeRecord(settings, FakeSources())) << script;
    for (const std::string& call : calls()) EXPECT_EQ(call.find("write"), std::string::npos) << script;
  }
}

// Pages land at the counter of their paper's log id; ids the structure has
// no counter for, and papers without one, go to the "other" counter.
TEST_F(DriverLogTest, PaperCounterFillsThePageCounters) {
  std::unique_ptr<DriverLogInterface> log = DriverLog::create(u"1");
  // Seven pages are counted: two at id 0, one at id 1, one at id 1005 and three at the "other"
  // counter. 2 + 1 + 1 + 3 = 7, so no page is lost or counted twice.
  for (const char16_t* paper : {u"a4", u"a4", u"a3", u"sra3", u"odd", u"huge", u"unknown"}) log->countPaper(paper);
  // Events have a counter of their own and must not raise the number of papers.
  log->countEvent();
  log->countEvent();
  XLSettingsPrintMode settings;
  ASSERT_TRUE(dynamic_cast<DriverLog&>(*log).writeRecord(settings, FakeSources()));
  std::map<std::string, std::string> r = record();
  EXPECT_EQ(r["papers"], "7");
  EXPECT_EQ(r["events"], "2");
  // The text belongs to the first paper counted, not the last. The last one, "unknown", has no
  // text in the sources.
  EXPECT_EQ(r["firstpaper"], "A4 plain");
  EXPECT_EQ(r["pages0"], "2");
  EXPECT_EQ(r["pages1"], "1");
  EXPECT_EQ(r["pages1005"], "1");
  EXPECT_EQ(r["otherpages"], "3");
  // count() is used because operator[] would create the entry it is asking about.
  EXPECT_EQ(r.count("pages22"), 0u);
}

TEST(DriverLogFileName, OnlyAPlainNameInsideTheLogFolder) {
  // A name that is refused is replaced whole by the default, not trimmed to its last part:
  // "sub\jobs.log" does not become "jobs.log". Two dots are refused even inside a name, as in
  // "a..b". A dot at the end is refused too, since Windows drops it and would open a file with
  // another name.
  struct Case {
    const char16_t* setting;
    const char* file;
  } cases[] = {
      {u"", "CoreDrvLog.log"},
      {u"jobs.log", "jobs.log"},
      {u"Floor 3 printer.txt", "Floor 3 printer.txt"},
      {u"..\\..\\evil.log", "CoreDrvLog.log"},
      {u"../evil.log", "CoreDrvLog.log"},
      {u"..", "CoreDrvLog.log"},
      {u"a..b", "CoreDrvLog.log"},
      {u"sub\\jobs.log", "CoreDrvLog.log"},
      {u"sub/jobs.log", "CoreDrvLog.log"},
      {u"C:jobs.log", "CoreDrvLog.log"},
      {u"C:\\Windows\\win.ini", "CoreDrvLog.log"},
      {u"\\\\server\\share\\x.log", "CoreDrvLog.log"},
      {u"jobs?.log", "CoreDrvLog.log"},
      {u"jobs\x01.log", "CoreDrvLog.log"},
      {u"jobs.log.", "CoreDrvLog.log"},
      {u"\u4E00.log", "CoreDrvLog.log"},  // no exact form in code page 1252
  };
  // The function needs only the setting, so these cases run without the fixture and its library.
  for (const Case& c : cases) EXPECT_EQ(DriverLogFileName(c.setting), c.file) << std::string(c.file);
}

TEST_F(DriverLogTest, HostileFileNameIsWrittenAsTheDefaultInsideTheFolder) {
  // The same rule is followed here through the whole path, from the setting to the file on disk
  // and the arguments of the library call.
  XLSettingsPrintMode settings(
      std::map<std::u16string, std::u16string>{{u"loggingfilename", u"..\\..\\system32\\drivers\\etc\\hosts"}});
  std::unique_ptr<DriverLogInterface> log = DriverLog::create(u"1");
  ASSERT_TRUE(dynamic_cast<DriverLog&>(*log).writeRecord(settings, FakeSources()));
  EXPECT_FALSE(readFile(logFile()).empty());
  // Equal positions mean that the first "file=" in the last call is the one followed by the
  // default name. The space after the name rules out anything added to it.
  EXPECT_EQ(calls().back().find("file=CoreDrvLog.log "), calls().back().find("file="));
}

}  // namespace
