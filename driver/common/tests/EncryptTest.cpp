/*
 * Drives the Encrypt client against a job-code library that logs its calls and fails on demand.
 * The fixture writes an ini naming the library, and the client loads it at the first translation
 * that needs it. An environment variable scripts the failures, and the log then shows how often
 * the interface, the translators and the library were taken and given back. translateD and
 * translateE are a reversible pair over a table; translateA, translateB and translateC each have
 * their own rules for what a failure leaves in the output.
 */
#include "Encrypt.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "FakeDriverFolder.h"

namespace {

using Bytes = std::vector<BYTE>;

// A driver folder with the job-code fake named by the ini.
class EncryptClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so a script left by an earlier test would
    // otherwise make this one fail.
    unsetenv("TESNAV_FAKE_JOBCODE_FAIL");
    drv_.add(FakeDriverFolder::driverLibrary("tjobcode64.dll"), "tjobcode64.dll");
    drv_.add(FakeDriverFolder::testLibrary("tjobcode_nodispose.dll"), "tjobcode_nodispose.dll");
    drv_.ini("[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n");
    ASSERT_NE(drv_.module(), nullptr);
    encrypt_ = Encrypt::create(drv_.module());
    ASSERT_TRUE(encrypt_);
  }
  static void script(const char* words) { setenv("TESNAV_FAKE_JOBCODE_FAIL", words, 1); }
  // Every translator the client created was disposed again.
  void expectTranslatorsBalanced() {
    // Compares the number of create lines with the number of dispose lines, so a translator left
    // behind on a failure path shows up as well. The whole log is printed on a mismatch.
    EXPECT_EQ(drv_.countPrefix("jobcode: create"), drv_.countPrefix("jobcode: dispose")) << drv_.logText();
  }

  FakeDriverFolder drv_{TESNAV_PROBE_MODULE, "tesnavgr.dll"};
  std::unique_ptr<Encrypt> encrypt_;
};

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST_F(EncryptClient, TranslateDCodesWithTheTableAndTranslateEReversesIt) {
  const Bytes plain = bytesOf("user=4711;password=secret");
  Bytes coded = encrypt_->translateD(plain);
  BYTE table[jobcode::kTableLength];
  Encrypt::defaultTable(table);
  // Two header bytes precede the coded text, the first of them J. The 25 plain bytes give 27, and
  // the table repeats after 15 bytes, so plain byte 15 is coded with table[0] again.
  ASSERT_EQ(coded.size(), plain.size() + 2);
  EXPECT_EQ(coded[0], 'J');
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(coded[i + 2], plain[i] ^ table[i % 15]) << i;
  EXPECT_EQ(encrypt_->translateE(coded), plain);

  EXPECT_EQ(drv_.count("jobcode: JCGetInterface 642"), 1u) << "loaded once for both";
  EXPECT_EQ(drv_.count("jobcode: create 3"), 1u);
  EXPECT_EQ(drv_.count("jobcode: create 259"), 1u);
  // The 15 bytes of the table are handed over once for each of the two translators, one per
  // direction.
  EXPECT_EQ(drv_.count("jobcode: info 0x101 15"), 2u);
  expectTranslatorsBalanced();

  // The two forms other callers use.
  Bytes out = {9};
  // This form replaces what the output held; the 9 must not survive.
  encrypt_->translateD(out, plain);
  EXPECT_EQ(out, coded);
  std::u16string text = u"old";
  const std::u16string wide = u"a,b\u00e9";
  Bytes wideBytes;
  for (char16_t c : wide) wideBytes.push_back(c & 0xFF), wideBytes.push_back(c >> 8);
  wideBytes.push_back(0), wideBytes.push_back(0), wideBytes.push_back('x'), wideBytes.push_back(0);
  encrypt_->translateE(text, encrypt_->translateD(wideBytes));
  EXPECT_EQ(text, wide) << "read up to the first NUL";
}

TEST_F(EncryptClient, TheTableOfDAndEComesFromTheConfigurationWhenSet) {
  const Bytes plain = bytesOf("stored answers");
  const Bytes withDefault = encrypt_->translateD(plain);
  // The ini changes while the library is already loaded, and the same object uses the new table at
  // its next call. The table is thus looked up again after loading, not fixed by it.
  drv_.ini(
      "[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n"
      "JobCode_TranslationTable=00112233445566778899aabbccddee\r\n");
  Bytes coded = encrypt_->translateD(plain);
  ASSERT_EQ(coded.size(), plain.size() + 2);
  EXPECT_NE(coded, withDefault);
  // The key is read as pairs of hex digits: 00 leaves the first letter s as it is, and 11 turns
  // the t, 0x74, into 0x65.
  EXPECT_EQ(coded[2], plain[0] ^ 0x00);
  EXPECT_EQ(coded[3], plain[1] ^ 0x11);
  EXPECT_EQ(encrypt_->translateE(coded), plain);

  // A valid table has 30 hex digits for 15 bytes. These have 4 digits, a pair that is not hex, and
  // 32 digits.
  for (const char* bad : {"0011", "zz112233445566778899aabbccddee", "00112233445566778899aabbccddeeff"}) {
    drv_.ini(std::string("[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\nJobCode_TranslationTable=") + bad +
             "\r\n");
    EXPECT_TRUE(encrypt_->translateD(plain).empty()) << bad << ": refused, not the default";
    EXPECT_TRUE(encrypt_->translateE(withDefault).empty()) << bad;
  }
}

TEST_F(EncryptClient, TranslateAAppendsAZeroAfterTheFirstReportedLength) {
  Bytes out = {1, 2};
  EXPECT_TRUE(encrypt_->translateA({}, out));
  EXPECT_EQ(out, (Bytes{1, 2})) << "empty source: untouched";
  EXPECT_TRUE(drv_.log().empty()) << "nothing loaded";

  EXPECT_TRUE(encrypt_->translateA(bytesOf("abcde"), out));
  // The fake XORs each byte with 0x5A. The sixth byte is the zero that translateA adds itself.
  EXPECT_EQ(out, (Bytes{'a' ^ 0x5A, 'b' ^ 0x5A, 'c' ^ 0x5A, 'd' ^ 0x5A, 'e' ^ 0x5A, 0}));

  // The client asks for the length first and for the data second. With this script the second call
  // reports less, but the size stays 5 + 1 from the first.
  script("short");
  EXPECT_TRUE(encrypt_->translateA(bytesOf("abcde"), out));
  EXPECT_EQ(out.size(), 6u) << "the first length holds";
  EXPECT_EQ(out.back(), 0);

  // The output starts with three bytes, so size 0 means it was emptied and size 3 that it was left
  // alone. Of these failures, a reported length of zero is the one that leaves it alone.
  const struct {
    const char* script;
    bool result;
    size_t size;
  } cases[] = {{"second", false, 0}, {"first", false, 0}, {"create", false, 0}, {"zero", false, 3}};
  for (const auto& c : cases) {
    script(c.script);
    out = {7, 7, 7};
    EXPECT_EQ(encrypt_->translateA(bytesOf("abcde"), out), c.result) << c.script;
    EXPECT_EQ(out.size(), c.size) << c.script;
  }
  expectTranslatorsBalanced();
}

TEST_F(EncryptClient, TranslateBAndCFailuresKeepTheOutputAsTheProtocolLeftIt) {
  Bytes out;
  EXPECT_TRUE(encrypt_->translateB("abc", out));
  EXPECT_EQ(out, bytesOf("cba"));

  // translateB differs from translateA here: when the second call fails, the buffer keeps the five
  // bytes it was given after the first call instead of being emptied.
  script("second");
  out = {1};
  EXPECT_FALSE(encrypt_->translateB("abcde", out));
  EXPECT_EQ(out.size(), 5u) << "left at the first call's length";
  script("zero");
  out = {1};
  EXPECT_FALSE(encrypt_->translateB("abcde", out));
  EXPECT_EQ(out, Bytes{1});
  // Supplying the key data fails before the output is touched, so it still holds the 1 from the
  // step above.
  script("info");
  EXPECT_FALSE(encrypt_->translateC(u"user", "pw", u"key", out));
  EXPECT_EQ(out, Bytes{1});
  script("long");
  EXPECT_TRUE(encrypt_->translateB("abcde", out));
  EXPECT_EQ(out.size(), 5u) << "no more than the room given";
  unsetenv("TESNAV_FAKE_JOBCODE_FAIL");
  expectTranslatorsBalanced();

  drv_.clearLog();
  EXPECT_TRUE(encrypt_->translateC(u"u", "pw", u"k", out));
  // User and key are taken as UTF-16, so the second key byte is the zero high byte of u: p becomes
  // 0x05 and w stays w.
  EXPECT_EQ(out, (Bytes{'p' ^ 'u', 'w' ^ 0}));  // XOR with "u\0k\0"
  EXPECT_EQ(drv_.count("jobcode: info 0x100 16"), 1u);
  expectTranslatorsBalanced();
}

TEST_F(EncryptClient, TranslateCRefusesLongStringsBeforeLoading) {
  // The limit of 128 characters is inclusive and holds for the user and for the key alike.
  const std::u16string limit(128, u'x'), over(129, u'x');
  Bytes out = {5};
  EXPECT_FALSE(encrypt_->translateC(over, "pw", u"k", out));
  EXPECT_FALSE(encrypt_->translateC(u"u", "pw", over, out));
  EXPECT_EQ(out, Bytes{5});
  EXPECT_TRUE(drv_.log().empty()) << "nothing loaded";
  EXPECT_TRUE(encrypt_->translateC(limit, "pw", limit, out));
  EXPECT_EQ(out.size(), 2u);
}

TEST_F(EncryptClient, EveryLoadFailureGivesFailureAndIsTriedAgain) {
  const Bytes plain = bytesOf("x");
  const struct {
    const char* ini;
    const char* script;
  } cases[] = {
      {"[common_scope]\r\n", ""},                                             // no key: the bare folder
      {"[common_scope]\r\nJobCode_DllName=missing.dll\r\n", ""},              // no such library
      {"[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n", "load"},       // DllMain refuses
      {"[common_scope]\r\nJobCode_DllName=tjobcode_nodispose.dll\r\n", ""},   // an export missing
      {"[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n", "interface"},  // JCGetInterface fails
  };
  for (const auto& c : cases) {
    // The client is made before the ini is written, which works because the library name is read
    // at the first translation and not in create.
    auto client = Encrypt::create(drv_.module());
    drv_.ini(c.ini);
    script(c.script);
    Bytes out = {3};
    EXPECT_FALSE(client->translateA(plain, out)) << c.ini << c.script;
    EXPECT_EQ(out, Bytes{3});
    EXPECT_FALSE(client->translateB("x", out));
    EXPECT_EQ(out, Bytes{3});
    EXPECT_TRUE(client->translateD(plain).empty());
    EXPECT_TRUE(client->translateE(plain).empty());
    // Mended configuration: the same object loads at its next call.
    drv_.ini("[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n");
    unsetenv("TESNAV_FAKE_JOBCODE_FAIL");
    // One plain byte and the two header bytes. An earlier failure must not be remembered, or this
    // call would fail too.
    EXPECT_EQ(client->translateD(plain).size(), 3u) << c.ini << c.script;
  }
  EXPECT_TRUE(Encrypt::create(nullptr)->translateD(plain).empty()) << "no module: no path";
  EXPECT_TRUE(encrypt_->translateD({}).empty());
}

TEST_F(EncryptClient, ReleaseDisposesTheInterfaceOnceAndTheNextTranslationLoadsAgain) {
  EXPECT_EQ(encrypt_->translateD(bytesOf("ab")).size(), 4u);
  encrypt_->release();
  // The second release finds nothing to dispose, hence the count of one below.
  encrypt_->release();
  EXPECT_EQ(drv_.count("jobcode: JCDisposeInterface"), 1u);
  EXPECT_EQ(encrypt_->translateD(bytesOf("ab")).size(), 4u);
  EXPECT_EQ(drv_.count("jobcode: JCGetInterface 642"), 2u);
  encrypt_->release();
  encrypt_.reset();
  EXPECT_EQ(drv_.count("jobcode: JCDisposeInterface"), 2u) << "destruction after release adds nothing";
  EXPECT_EQ(drv_.count("jobcode: detach"), 1u) << "the library goes with the last holder";
}

}  // namespace
