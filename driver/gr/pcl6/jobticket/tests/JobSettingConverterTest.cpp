// The settings converter and its password steps over the host's databases
// and a recording job-code client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ChapterPageList.h"
#include "JobInfoReader.h"
#include "JobSettingConverter.h"
#include "JobTicketTestSupport.h"
#include "StringUtil.h"

using namespace jobtest;

namespace {

// Records every translation; codings as the fake library's.
class RecordingClient : public JobCodeClient {
 public:
  // The list and the flag belong to the fixture. Holding pointers lets a test clear the list or
  // switch on failure after the converter has taken ownership of the client.
  explicit RecordingClient(std::vector<std::string>* calls, bool* fail) : calls_(calls), fail_(fail) {}
  bool translateA(const std::vector<uint8_t>& source, std::vector<uint8_t>& output) override {
    calls_->push_back("A:" + std::string(source.begin(), source.end()));
    // On failure A leaves the output untouched, while B and C below fill it and still return
    // false.
    if (*fail_) return false;
    std::string coded = codeA(std::string(source.begin(), source.end()));
    output.assign(coded.begin(), coded.end());
    // A's coding ends in a zero byte, those of B and C do not. The expected values in the tests
    // are codeA's text without that byte.
    output.push_back(0);
    return true;
  }
  bool translateB(const std::string& source, std::vector<uint8_t>& output) override {
    calls_->push_back("B:" + source);
    std::string coded = codeB(source);
    output.assign(coded.begin(), coded.end());
    return !*fail_;
  }
  bool translateC(const std::u16string& user, const std::string& source, const std::u16string& key,
                  std::vector<uint8_t>& output) override {
    // Logged as user/source/key, for example "C:alice/login/K3y", so a test can check all three
    // inputs in one string.
    calls_->push_back("C:" + WideToUtf8(user) + "/" + source + "/" + WideToUtf8(key));
    std::string coded = codeC(user, source, key);
    output.assign(coded.begin(), coded.end());
    return !*fail_;
  }

 private:
  std::vector<std::string>* calls_;
  bool* fail_;
};

// Runs the converter over fake databases and a fake track-id source. Tests pass settings through
// convert() and read the result with at(); calls_ shows which codings were asked for and in what
// order.
class ConverterTest : public ::testing::Test {
 protected:
  ConverterTest()
      : converter_(
            JobSettingConverter::createWith(std::unique_ptr<JobCodeClient>(new RecordingClient(&calls_, &fail_)))),
        extra_{&paperDB_, &mediaDB_, &trackId_, nullptr} {}

  // Taken by value: the converter changes this copy, so a test's table rows stay as they were. A
  // conversion through this helper is expected to succeed.
  JobSettingsMap convert(JobSettingsMap settings) {
    EXPECT_TRUE(converter_->run(&extra_, settings));
    return settings;
  }
  static std::u16string at(const JobSettingsMap& settings, const std::u16string& key) {
    auto found = settings.find(key);
    // The marker tells a missing key from one with an empty value. Both occur: an empty password
    // gives an empty result key, a failed translation gives none.
    return found == settings.end() ? u"<absent>" : found->second;
  }

  // These two are declared before converter_, since its client is built with their addresses and
  // must not outlive them.
  std::vector<std::string> calls_;
  bool fail_ = false;
  std::unique_ptr<JobSettingConverter> converter_;
  FakePaperDB paperDB_;
  FakeMediaTypeDB mediaDB_;
  FakeTrackId trackId_{"TR\xC3\xA9-1"};
  JobExtraRecord extra_;
};

TEST_F(ConverterTest, PaperKeysForDocumentAndPrintSize) {
  JobSettingsMap same = convert({{u"documentsize", u"a4"}, {u"printsize", u"sameasoriginalsize"}});
  const std::u16string stems[] = {u"paperwidth_mm",          u"paperheight_pixel",
                                  u"printablearea_width_mm", u"printablearea_height_pixel",
                                  u"printoffset_width_mm",   u"printoffset_height_pixel"};
  // The values hang together: 202 is the width 210 less an offset of 4 on both sides, and 6826 is
  // the height 7016 less 95 on both sides.
  const std::u16string values[] = {u"210", u"7016", u"202", u"6826", u"4", u"95"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(at(same, u"jt_document_" + stems[i]), values[i]);
    EXPECT_EQ(at(same, u"jt_print_" + stems[i]), values[i]);
  }
  // With printsize sameasoriginalsize the size keys are filled for the print side too, but no
  // paper command is set; the letter case below gets LETTER.
  EXPECT_EQ(at(same, u"jt_paper_jobcommand"), u"<absent>");

  JobSettingsMap other =
      convert({{u"documentsize", u"a4"}, {u"printsize", u"letter"}, {u"jt_document_paperwidth_mm", u"999"}});
  EXPECT_EQ(at(other, u"jt_document_paperwidth_mm"), u"999");  // the settings' own value wins
  EXPECT_EQ(at(other, u"jt_document_paperheight_mm"), u"297");
  EXPECT_EQ(at(other, u"jt_print_paperwidth_mm"), u"216");
  EXPECT_EQ(at(other, u"jt_paper_jobcommand"), u"LETTER");

  // "Same as original" without a documentsize has nothing to take over, and b9 has no sizes to
  // offer. Neither may leave a partial set of keys behind.
  JobSettingsMap noDocument = convert({{u"printsize", u"sameasoriginalsize"}});
  JobSettingsMap unknown = convert({{u"documentsize", u"b9"}, {u"printsize", u"b9"}});
  for (const JobSettingsMap* settings : {&noDocument, &unknown})
    for (const auto& entry : *settings) {
      // 9 and 12 are the lengths of the two prefixes, so this checks how each key begins.
      EXPECT_NE(entry.first.compare(0, 9, u"jt_print_"), 0);
      EXPECT_NE(entry.first.compare(0, 12, u"jt_document_"), 0);
      EXPECT_NE(entry.first, u"jt_paper_jobcommand");
    }
}

TEST_F(ConverterTest, JobCommandsTrackIdAndCharset) {
  // The language comes from the environment here; 0x0411 gives charset 1, as in the first row of
  // the table below.
  setenv("TESNAV_LCID", "0x0411", 1);
  JobSettingsMap settings = convert({{u"perfectbinding_printsize", u"a4"},
                                     {u"standardpages_mediatype", u"thick1"},
                                     {u"transparency_mediatype", u"transparency"}});
  EXPECT_EQ(at(settings, u"jt_prefectbind_paper_jobcommand"), u"A4");
  EXPECT_EQ(at(settings, u"jt_prefectbind_cutpos_paper_jobcommand"), u"A4");
  EXPECT_EQ(at(settings, u"jt_standardpages_mediatype_jobcommand"), u"THICK1");
  EXPECT_EQ(at(settings, u"jt_transparency_mediatype_jobcommand"), u"OHP");
  // The fake source gives UTF-8, where this letter is the two bytes C3 A9; the setting holds it as
  // the single character U+00E9.
  EXPECT_EQ(at(settings, u"jt_trackid"), u"TR\u00e9-1");
  EXPECT_EQ(at(settings, u"jt_charset"), u"1");

  // A throwing track-id source and null databases cost only the keys they would have supplied. The
  // run still returns true and the charset is still set.
  trackId_.throws = true;
  JobExtraRecord none{nullptr, nullptr, &trackId_, nullptr};
  JobSettingsMap bare{{u"printsize", u"a4"}, {u"standardpages_mediatype", u"plain"}};
  EXPECT_TRUE(converter_->run(&none, bare));
  EXPECT_EQ(at(bare, u"jt_paper_jobcommand"), u"<absent>");
  EXPECT_EQ(at(bare, u"jt_trackid"), u"<absent>");
  EXPECT_EQ(at(bare, u"jt_charset"), u"1");
  JobSettingsMap untouched{{u"printsize", u"a4"}};
  // Without an extra record the run reports false and adds nothing, so the map still has its one
  // entry.
  EXPECT_FALSE(converter_->run(nullptr, untouched));
  EXPECT_EQ(untouched.size(), 1u);

  // The low ten bits of a LANGID are the primary language. 0x0419 and 0x0819 share 0x19 and both
  // give 5. For 0x04 the sublanguage decides as well: 0x0804 and 0x1004 give 8, while 0x0404,
  // 0x0C04 and 0x1404 give 9. 0x0409, 0x0809 and 0 give 2.
  const struct {
    LANGID language;
    const char16_t* charset;
  } table[] = {{0x0411, u"1"},  {0x0415, u"3"}, {0x040E, u"3"}, {0x0405, u"3"}, {0x0419, u"5"}, {0x0819, u"5"},
               {0x041F, u"6"},  {0x0804, u"8"}, {0x1004, u"8"}, {0x0C04, u"9"}, {0x0404, u"9"}, {0x1404, u"9"},
               {0x0412, u"13"}, {0x0409, u"2"}, {0x0809, u"2"}, {0, u"2"}};
  for (const auto& row : table) EXPECT_EQ(JobSettingConverter::charsetOf(row.language), row.charset) << row.language;
}

TEST_F(ConverterTest, ChapterTrays) {
  // Five rows make two entries. Pages 3 and 8 share tray2 and become entry 1; pages 5 and 12 are
  // both tray3 one-sided and become entry 2. The leadchapterpage row for tray4 makes no entry.
  JobSettingsMap two = convert({{u"chapterpages_setting",
                                 u"3:leaveblank:tray2;5:oneside:tray3;8:bothsides:tray2;9:leadchapterpage:tray4;"
                                 u"12:oneside:tray3"}});
  EXPECT_EQ(at(two, u"jt_chaptertray1"), u"tray2");
  EXPECT_EQ(at(two, u"jt_chaptermode1"), u"bothsides");  // the blank entry took the printed mode
  EXPECT_EQ(at(two, u"jt_chaptertray2"), u"tray3");
  EXPECT_EQ(at(two, u"jt_chaptermode2"), u"oneside");
  EXPECT_EQ(at(two, u"jt_chaptertray3"), u"<absent>");

  std::u16string nine;
  // Nine different trays, one more than is numbered: entry 8 is still set, entry 9 is dropped.
  for (int i = 1; i <= 9; ++i) nine += FormatInt(i) + u":oneside:tray" + FormatInt(i) + u";";
  JobSettingsMap eight = convert({{u"chapterpages_setting", nine}});
  EXPECT_EQ(at(eight, u"jt_chaptertray8"), u"tray8");
  EXPECT_EQ(at(eight, u"jt_chaptertray9"), u"<absent>");

  // The second row lacks its tray. That voids the whole list, so even the well-formed first row
  // gives no entry.
  JobSettingsMap broken = convert({{u"chapterpages_setting", u"3:oneside:tray2;5:oneside"}});
  EXPECT_EQ(at(broken, u"jt_chaptertray1"), u"<absent>");
}

// The job commands name exactly the chapter trays the PCL XL side numbers:
// each entry i is the tray and mode whose index the chapter list gives i,
// also when a page is listed twice (its first row counts).
TEST_F(ConverterTest, ChapterTraysAreThoseOfTheChapterList) {
  const char16_t* const texts[] = {
      u"3:oneside:tray1;3:bothsides:tray2",
      u"3:oneside:tray1;3:bothsides:tray2;5:bothsides:tray2",
      u"2:leaveblank:tray1;2:oneside:tray3;5:oneside:tray1;7:leaveblank:tray2",
  };
  for (const char16_t* text : texts) {
    SCOPED_TRACE(WideToUtf8(text));
    JobSettingsMap settings = convert({{u"chapterpages_setting", text}});
    std::unique_ptr<ChapterPageList> list = ParseChapterPages(text);
    ASSERT_TRUE(list);
    const size_t entries = list->index()->rows().size();
    for (size_t i = 1; i <= entries; ++i) {
      const std::u16string tray = at(settings, u"jt_chaptertray" + FormatInt(int64_t(i)));
      const std::u16string mode = at(settings, u"jt_chaptermode" + FormatInt(int64_t(i)));
      EXPECT_EQ(list->findTrayAndMode(tray, mode), i) << i;
    }
    // The number after the last must be missing, so the converter makes no more entries than the
    // list's index has rows.
    EXPECT_EQ(at(settings, u"jt_chaptertray" + FormatInt(int64_t(entries + 1))), u"<absent>");
  }
  JobSettingsMap twice = convert({{u"chapterpages_setting", u"3:oneside:tray1;3:bothsides:tray2"}});
  EXPECT_EQ(at(twice, u"jt_chaptertray1"), u"tray1");
  EXPECT_EQ(at(twice, u"jt_chaptermode1"), u"oneside");
  EXPECT_EQ(at(twice, u"jt_chaptertray2"), u"<absent>");
  EXPECT_EQ(at(twice, u"jt_chaptermode2"), u"<absent>");
}

TEST_F(ConverterTest, CustomMediaNames) {
  // An entry is a name line, a charset line and an empty line. Only the line feed separates, so
  // the carriage return stays in "Recycled\r" until the value filters drop it. The spare empty
  // lines at the end make no third entry.
  JobSettingsMap two = convert({{u"custommediatype_info", u"Heavy gloss\n3\n\nRecycled\r\n1\n\n\n\n"}});
  EXPECT_EQ(at(two, u"jt_custommedianame1"), u"Heavy gloss");
  EXPECT_EQ(at(two, u"jt_custommediacharset1"), u"3");
  EXPECT_EQ(at(two, u"jt_custommedianame2"), u"Recycled\r");
  EXPECT_EQ(at(two, u"jt_custommediacharset2"), u"1");
  EXPECT_EQ(at(two, u"jt_custommedianame3"), u"<absent>");

  // A text without any entry fills all eight places with an empty name and charset 0, unlike the
  // text above, which leaves the places after its last entry unset.
  for (const char16_t* text : {u"", u"\n\n"}) {
    JobSettingsMap empty = convert({{u"custommediatype_info", text}});
    for (int n = 1; n <= 8; ++n) {
      EXPECT_EQ(at(empty, u"jt_custommedianame" + FormatInt(n)), u"");
      EXPECT_EQ(at(empty, u"jt_custommediacharset" + FormatInt(n)), u"0");
    }
    EXPECT_EQ(at(empty, u"jt_custommedianame9"), u"<absent>");
  }
}

TEST_F(ConverterTest, PasswordChainsByGeneration) {
  const std::u16string key = u"K3y";
  JobSettingsMap two =
      convert({{u"jobpasswordgeneration", u"2"}, {u"password", u"secret"}, {u"documentserver_password", u"ds"}});
  EXPECT_EQ(WideToAnsi(at(two, u"jt_jobpassword2")), codeA("secret"));
  EXPECT_EQ(WideToAnsi(at(two, u"jt_documentserver_password2")), codeA("ds"));
  // Generation 2 codes with A alone, the job password before that of the document server.
  EXPECT_EQ(calls_, (std::vector<std::string>{"A:secret", "A:ds"}));

  calls_.clear();
  JobSettingsMap three = convert({{u"jobpasswordgeneration", u"3"}, {u"password", u"secret"}});
  EXPECT_EQ(WideToAnsi(at(three, u"jt_jobpassword3")), codeA(codeB("secret")));
  // Generation 3 feeds B's output to A. The fake B reverses its text, so "secret" reaches A as
  // "terces".
  EXPECT_EQ(calls_, (std::vector<std::string>{"B:secret", "A:terces"}));

  calls_.clear();
  JobSettingsMap four = convert({{u"jobpasswordgeneration", u"4"},
                                 {u"password", u"login"},
                                 {u"loginusername", u"alice"},
                                 {u"driverencryptionkey", key}});
  EXPECT_EQ(WideToAnsi(at(four, u"jt_jobpassword4")), codeA(codeC(u"alice", "login", key)));
  // Generation 4 starts with C, which needs the login name and the key besides the password; its
  // output then goes through A.
  EXPECT_EQ(calls_.front(), "C:alice/login/K3y");

  for (const JobSettingsMap* settings : {&two, &three, &four}) {
    EXPECT_EQ(at(*settings, u"password"), u"<absent>");
    EXPECT_EQ(at(*settings, u"documentserver_password"), u"<absent>");
  }
}

TEST_F(ConverterTest, PasswordsAreRemovedWhateverHappens) {
  // Rows that must reach no translation: generation 4 without a key, generation 1, no generation
  // at all, empty passwords, authentication off, and encryption on without login name and key.
  const struct {
    JobSettingsMap settings;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {{{u"jobpasswordgeneration", u"4"}, {u"password", u"pw"}, {u"loginusername", u"alice"}},
       u"jt_jobpassword4",
       u"<absent>"},
      {{{u"jobpasswordgeneration", u"1"}, {u"password", u"pw"}, {u"documentserver_password", u"ds"}},
       u"jt_jobpassword1",
       u"<absent>"},
      {{{u"password", u"pw"}}, u"jt_jobpassword2", u"<absent>"},
      {{{u"jobpasswordgeneration", u"3"}, {u"password", u""}}, u"jt_jobpassword3", u""},
      {{{u"jobpasswordgeneration", u"4"}, {u"documentserver_password", u""}}, u"jt_documentserver_password4", u""},
      {{{u"userauthentication", u"off"}, {u"withencryption", u"off"}, {u"loginpassword", u"pw"}},
       u"jt_loginpassword3",
       u"<absent>"},
      {{{u"userauthentication", u"on"}, {u"withencryption", u"on"}, {u"loginpassword", u"pw"}},
       u"jt_loginpassword4",
       u"<absent>"},
  };
  for (const auto& row : cases) {
    calls_.clear();
    JobSettingsMap settings = convert(row.settings);
    EXPECT_EQ(at(settings, row.key), row.value) << WideToUtf8(row.key);
    // This holds for the empty passwords too: their result key is set to "" without asking the
    // client.
    EXPECT_TRUE(calls_.empty()) << WideToUtf8(row.key);
    for (const char16_t* plain : {u"password", u"documentserver_password", u"loginpassword"})
      EXPECT_EQ(at(settings, plain), u"<absent>");
  }

  // The plain password goes even when its translation fails, and no result key takes its place.
  fail_ = true;
  JobSettingsMap failed = convert({{u"jobpasswordgeneration", u"2"}, {u"password", u"pw"}});
  EXPECT_EQ(at(failed, u"jt_jobpassword2"), u"<absent>");
  EXPECT_EQ(at(failed, u"password"), u"<absent>");
}

TEST_F(ConverterTest, LoginPasswordByEncryption) {
  // The login password is chained by withencryption, not by jobpasswordgeneration: on gives C then
  // A under the suffix 4, off gives B then A under the suffix 3.
  JobSettingsMap on = convert({{u"userauthentication", u"on"},
                               {u"withencryption", u"on"},
                               {u"loginpassword", u"pw"},
                               {u"loginusername", u"bob"},
                               {u"driverencryptionkey", u"k"}});
  EXPECT_EQ(WideToAnsi(at(on, u"jt_loginpassword4")), codeA(codeC(u"bob", "pw", u"k")));
  JobSettingsMap off =
      convert({{u"userauthentication", u"on"}, {u"withencryption", u"off"}, {u"loginpassword", u"pw"}});
  EXPECT_EQ(WideToAnsi(at(off, u"jt_loginpassword3")), codeA(codeB("pw")));
  EXPECT_EQ(at(off, u"jt_loginpassword4"), u"<absent>");
}

// --- value filters ---------------------------------------------------------------

TEST(JobInfoReaderTest, FiltersByKeyThenGuardsEveryValue) {
  // Two stages act on a value. For jt_trackid "id 1é\"" the key's own filter drops the space and
  // the é, then the guard turns the double quote into a single one, giving "id1'". A key without a
  // filter, such as "anything", meets the guard alone.
  const struct {
    const char16_t* key;
    std::u16string value;
    std::u16string expected;
  } cases[] = {
      {u"jobname", u"say \"hi\"\n", u"say 'hi'"},
      {u"jobname", u"caf\u00e9\u007f", u"caf\u00e9"},  // DEL dropped by the guard
      {u"jt_trackid", u"id 1\u00e9\"", u"id1'"},
      {u"username", u"a\"b", u""},
      {u"username", u"a\tb", u"ab"},  // kept by the filter, the guard drops the tab
      {u"billingcode", u"77\r", u""},
      {u"userid", u"u 1", u""},
      {u"usercode", u"12345", u"12345"},
      {u"jt_custommedianame8", u"Gloss\r", u"Gloss"},
      {u"jt_custommedianame9", u"a\"\r\nb", u"a'b"},
      {u"anything", u"x\x1b%-12345X\"", u"x%-12345X'"},
  };
  for (const auto& row : cases) {
    JobSettingsMap settings{{row.key, row.value}};
    JobInfoReader reader;
    EXPECT_TRUE(reader.apply(settings));
    EXPECT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[row.key], row.expected) << WideToUtf8(row.key);
  }

  JobInfoReader reader;
  std::u16string result;
  // The result tells whether the filter replaces the value. A tab makes neither of these two act,
  // while the space and the quote below do and give a new value.
  EXPECT_FALSE(reader.keepPrintable(u"plain\ttext", result));
  EXPECT_FALSE(reader.clearIfControl(u"a\tb", result));
  EXPECT_TRUE(reader.keepVisibleAscii(u"a b", result));
  EXPECT_EQ(result, u"ab");
  EXPECT_TRUE(reader.clearIfNotVisibleAscii(u"a\"", result));
  EXPECT_EQ(result, u"");
}

}  // namespace
