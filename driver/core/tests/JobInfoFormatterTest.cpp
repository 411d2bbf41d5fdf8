/*
 * Pins down the text made from job information, down to its spaces and bytes. The formatter holds
 * name and value pairs in a sorted map and ready-made member texts beside them; format writes the
 * pairs first, then the member texts, and leaves the formatter empty. The later tests fill it from
 * a device mode and from a job in the spooler, where empty values are completed from the spooled
 * job if it can be found.
 */
#include "JobInfoFormatter.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <regex>
#include <sstream>

#include "DeviceSetting.h"
#include "DrvDevmode.h"
#include "Printer.h"
#include "PrinterHandle.h"
#include "StringUtil.h"
#include "tesnav/Spooler.h"
#include "winspool.h"

namespace {

// Takes numbers because a \x escape in a literal would swallow hex digits that follow it.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// Formatting empties the formatter, so a second call on the same object gives "{  }".
std::string formatted(JobInfoFormatter& f) {
  std::string out;
  EXPECT_TRUE(f.format(out));
  return out;
}

TEST(JobInfoFormatter, SettingsTextBytes) {
  const struct {
    std::u16string name, value;
    std::string text;
  } cases[] = {
      {u"a", u"b", R"({ "a":"b" })"},
      {u"a", u"a/b", R"({ "a":"a\/b" })"},
      {u"\u00E9", u"", "{ \"" + bytes({0xC3, 0xA9}) + "\":\"\" }"},
      {u"s", u"\U0001F600", "{ \"s\":\"" + bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}) + "\" }"},
      {u"q", u"\"x\\y\"\t", R"({ "q":"\"x\\y\"\t" })"},
      {u"c", std::u16string(u"\u0001\u001F\0", 3), R"({ "c":"\u0001\u001f\u0000" })"},
  };
  for (const auto& c : cases) {
    JobInfoFormatter f;
    f.add(c.name, c.value);
    EXPECT_EQ(formatted(f), c.text);
  }
  JobInfoFormatter empty;
  EXPECT_EQ(formatted(empty), "{  }");

  // Map order by code units, first value kept, cleared after formatting.
  JobInfoFormatter f;
  EXPECT_TRUE(f.add(u"jobname", u"first"));
  // A name already present still returns true, though its value is ignored.
  EXPECT_TRUE(f.add(u"jobname", u"second"));
  EXPECT_TRUE(f.addAll({{u"b", u"2"}, {u"Z", u"1"}, {u"jobname", u"third"}}));
  std::ostringstream stream;
  ASSERT_TRUE(f.format(stream));
  // "Z" is 0x5A and "b" is 0x62, so the capital sorts first.
  EXPECT_EQ(stream.str(), R"({ "Z":"1", "b":"2", "jobname":"first" })");
  EXPECT_TRUE(f.pairs().empty());
  EXPECT_EQ(formatted(f), "{  }");
}

TEST(JobInfoFormatter, AppendMembersJoinsObjectTexts) {
  JobInfoFormatter f;
  EXPECT_FALSE(f.appendMembers(""));
  EXPECT_FALSE(f.appendMembers("{\"no\":\"end\""));  // no closing brace: nothing added
  EXPECT_TRUE(f.appendMembers("{}"));                // no members: nothing to join
  EXPECT_TRUE(f.appendMembers("{ }"));
  EXPECT_EQ(f.memberText(), "");
  EXPECT_TRUE(f.appendMembers(R"({"a":"1"})"));
  EXPECT_EQ(formatted(f), R"({ "a":"1" })");

  // Text after the closing brace is dropped.
  EXPECT_TRUE(f.appendMembers(R"({"a":"1"}trailing)"));
  EXPECT_TRUE(f.appendMembers(R"({ "b":"2", "c":"3" })"));
  EXPECT_TRUE(f.add(u"p", u"0"));
  const std::string text = formatted(f);
  // The pair comes first although it was added last. Appended texts keep their inner spaces: the
  // blank after "{" follows the joining ", " and the blank before "}" precedes the final " }",
  // which gives both double spaces.
  EXPECT_EQ(text, R"({ "p":"0", "a":"1",  "b":"2", "c":"3"  })");
  Json::Value parsed;
  EXPECT_TRUE(Json::Reader().parse(text, parsed));
  EXPECT_EQ(parsed.size(), 4u);

  f.add(u"x", u"y");
  f.appendMembers(R"({"m":"n"})");
  // Must drop the pairs and the appended text alike.
  f.clear();
  EXPECT_EQ(formatted(f), "{  }");
}

TEST(JobInfoFormatter, DmCollateFromTheDevmode) {
  PublicDevmode_S devmode{};
  devmode.dmCollate = 1;
  JobInfoFormatter f;
  EXPECT_TRUE(JobInfoFormatter::collectFromDevmode(&devmode, f));
  EXPECT_EQ(formatted(f), R"({ "dmCollate":"1" })");
  EXPECT_FALSE(JobInfoFormatter::collectFromDevmode(nullptr, f));
}

// Starts a document on a fresh printer, so that the spooler has a job whose name the tests can ask
// for. A job id of 0 means the start failed.
class JobInfoCollect : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Collect Printer";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer = std::make_shared<Printer>(PrinterHandle::create(u"Collect Printer", 0), 0);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Spooled document"), nullptr, nullptr};
    jobId = StartDocPrinterW(printer->getPrinterHandle()->get(), 1, reinterpret_cast<BYTE*>(&doc));
    ASSERT_NE(jobId, 0u);
  }
  std::shared_ptr<Printer> printer;
  DWORD jobId = 0;
};

TEST_F(JobInfoCollect, CompletesEmptyValuesFromTheSpooler) {
  // The empty name is to be filled from the spooled document, while the user name set below must
  // survive.
  JobInfo info(u"", jobId, printer);
  info.setUserName(u"given user");
  info.setDate(u"2001/01/01");  // the time is empty: both are computed again
  JobInfoFormatter f;
  ASSERT_TRUE(JobInfoFormatter::collect(info, f));
  const auto& p = f.pairs();
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p.at(u"jobname"), u"Spooled document");
  EXPECT_EQ(p.at(u"jobid"), FormatUInt(jobId));
  EXPECT_EQ(p.at(u"windowslogonusername"), u"given user");
  EXPECT_FALSE(p.at(u"hostmachinename").empty());
  EXPECT_TRUE(std::regex_match(WideToUtf8(p.at(u"date")), std::regex(R"(\d{4}/\d\d/\d\d)")))
      << WideToUtf8(p.at(u"date"));
  EXPECT_NE(p.at(u"date"), u"2001/01/01");
  EXPECT_TRUE(std::regex_match(WideToUtf8(p.at(u"timeinstant")), std::regex(R"(\d\d:\d\d:\d\d)")));
  EXPECT_EQ(info.time(), p.at(u"timeinstant"));  // kept in the job information
}

TEST_F(JobInfoCollect, AJobTheSpoolerLacksLeavesTheValues) {
  // An id beyond the fixture's job, which the spooler does not know. Nothing is completed, so the
  // date stays even though the time is empty.
  JobInfo info(u"named", jobId + 100, printer);
  info.setDate(u"2001/01/01");
  JobInfoFormatter f;
  ASSERT_TRUE(info.collect(f));
  EXPECT_EQ(f.pairs().at(u"jobname"), u"named");
  EXPECT_EQ(f.pairs().at(u"date"), u"2001/01/01");
  EXPECT_EQ(f.pairs().at(u"timeinstant"), u"");
  EXPECT_EQ(f.pairs().at(u"windowslogonusername"), u"");

  // With no printer there is nothing to ask, yet collecting succeeds and all six names are
  // written, the unknown ones empty.
  JobInfo detached(u"alone", 5, nullptr);
  JobInfoFormatter g;
  ASSERT_TRUE(JobInfoFormatter::collect(detached, g));
  EXPECT_EQ(formatted(g), R"({ "date":"", "hostmachinename":"", "jobid":"5", "jobname":"alone", "timeinstant":"", )"
                          R"("windowslogonusername":"" })");
}

// The job command takes 80 characters of a name: a longer one is cut there,
// a surrogate pair whole or not at all.
TEST_F(JobInfoCollect, ALongJobNameIsCutToWhatTheJobCommandTakes) {
  const std::u16string pair = u"\U0001F5A8";
  // The limit counts UTF-16 units. 79 units plus a pair make 81, and a cut at 80 would split the
  // pair, so 79 remain. 78 plus the pair make exactly 80, so the pair stays and the "e" goes.
  const struct {
    std::u16string name, jobname;
  } cases[] = {
      {std::u16string(80, u'a'), std::u16string(80, u'a')},
      {std::u16string(5000000, u'b'), std::u16string(80, u'b')},
      {std::u16string(79, u'c') + pair, std::u16string(79, u'c')},
      {std::u16string(78, u'd') + pair + u"e", std::u16string(78, u'd') + pair},
  };
  for (const auto& c : cases) {
    JobInfo info(c.name, jobId + 100, printer);
    JobInfoFormatter f;
    ASSERT_TRUE(JobInfoFormatter::collect(info, f));
    EXPECT_EQ(f.pairs().at(u"jobname"), c.jobname) << c.name.size();
    // The cut applies to the collected pair only; the job information keeps the full name.
    EXPECT_EQ(info.documentName(), c.name);
  }
}

}  // namespace
