/*
 * Tests the client that hands job codes and popup questions to a separately loaded popup library.
 * The library's name comes from the ini file and its directory name from the printer's data, so
 * SetUp prepares both before CreatePonda is called. The calls that arrive are read back from the
 * log kept by the driver folder, and an environment variable makes chosen steps fail. The tests
 * tell apart two kinds of failure: no client at all when the library cannot be used, and a client
 * whose operations fail when it loads but makes no popup object.
 */
#include "Ponda.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FakeDriverFolder.h"
#include "tesnav/Spooler.h"
#include "winspool.h"

namespace {

using Bytes = std::vector<BYTE>;
const char kIni[] = "[common_scope]\r\nPonda_DllName=testpopup.dll\r\n";

// Each make() builds a new client on the same module, lock and printer, so the tests can watch
// what is kept between two clients.
class PondaClient : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("TESNAV_FAKE_PON_FAIL");
    drv_.add(FakeDriverFolder::testLibrary("testpopup.dll"), "testpopup.dll");
    drv_.add(FakeDriverFolder::testLibrary("testpopup_noresult.dll"), "testpopup_noresult.dll");
    drv_.ini(kIni);
    ASSERT_NE(drv_.module(), nullptr);
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer_ = PrinterHandle::create(u"Office", 1);
    const std::u16string dir = u"office-7";
    // The size is in bytes and includes the terminating zero: "office-7" has 8 characters, so (8 +
    // 1) * 2 = 18. The name comes back in the create line of the log.
    ASSERT_EQ(SetPrinterDataExW(printer_->get(), u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", REG_SZ,
                                reinterpret_cast<const BYTE*>(dir.c_str()), DWORD((dir.size() + 1) * 2)),
              DWORD(ERROR_SUCCESS));
    lock_.attach();
  }
  void TearDown() override { lock_.detach(); }
  std::unique_ptr<Ponda> make() { return CreatePonda(drv_.module(), &lock_, printer_.get(), u"Drv", u"Office"); }

  FakeDriverFolder drv_{TESNAV_HOST_MODULE, "tesnavgr.dll"};
  CriticalSection lock_;
  std::unique_ptr<PrinterHandle> printer_;
};

// Current and factory data are stored under separate kinds, so setting one must not disturb the
// other. The inner block destroys the client so that its release can be checked as the last log
// line.
TEST_F(PondaClient, JobCodeDataGoesInAndComesOutByKind) {
  {
    auto ponda = make();
    ASSERT_TRUE(ponda);
    EXPECT_EQ(drv_.count("pon: create Drv [office-7]"), 1u) << drv_.logText();
    // The 9 is there to be found again: an empty store succeeds without touching the caller's
    // vector.
    Bytes data = {9};
    EXPECT_TRUE(ponda->getCurrentData(data)) << "nothing stored: true";
    EXPECT_EQ(data, Bytes{9}) << "and the vector as it was";
    EXPECT_TRUE(ponda->setCurrentData({1, 2, 3}));
    EXPECT_TRUE(ponda->setFactoryData({7}));
    // Empty data is refused, and the 1, 2, 3 stored before stay readable.
    EXPECT_FALSE(ponda->setCurrentData({}));
    EXPECT_TRUE(ponda->getCurrentData(data));
    EXPECT_EQ(data, (Bytes{1, 2, 3}));
    EXPECT_TRUE(ponda->getFactoryData(data));
    EXPECT_EQ(data, Bytes{7});
    EXPECT_EQ(drv_.count("pon: getdata 1 3"), 1u) << "the second call gives the exact size";
    // A store changed once between the size query and the copy is read
    // again; one that keeps changing gives no data, never a buffer the copy
    // left unwritten.
    setenv("TESNAV_FAKE_PON_FAIL", "grownonce", 1);
    EXPECT_TRUE(ponda->getCurrentData(data));
    EXPECT_EQ(data, (Bytes{1, 2, 3, 0}));
    setenv("TESNAV_FAKE_PON_FAIL", "grown", 1);
    EXPECT_FALSE(ponda->getCurrentData(data));
    // Here the vector is emptied, unlike the case of an empty store, where it keeps its old
    // content.
    EXPECT_TRUE(data.empty());
    setenv("TESNAV_FAKE_PON_FAIL", "getdata,setdata", 1);
    EXPECT_FALSE(ponda->getCurrentData(data));
    EXPECT_FALSE(ponda->setCurrentData({4}));
  }
  const auto log = drv_.log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "pon: release");
  EXPECT_EQ(drv_.count("pon: detach"), 0u) << "the library stays loaded for the next client";
  drv_.clearLog();
  // The temporary client is released at once; it only has to show that a new object is created
  // without loading the library again.
  ASSERT_TRUE(make());
  EXPECT_EQ(drv_.count("pon: attach"), 0u) << drv_.logText();
  EXPECT_EQ(drv_.count("pon: create Drv [office-7]"), 1u);
}

// The codes of an item are fetched with one size call and one data call and then kept. That is why
// getCodeData followed by three value reads logs two lines, even though the last key is not found.
TEST_F(PondaClient, CodeDataAndItsValuesAreReadPerItem) {
  auto ponda = make();
  PrivateInfomationGRInterface* info = ponda.get();
  Bytes data;
  ASSERT_TRUE(info->getCodeData(u"jobcode", data));
  EXPECT_GT(data.size(), 4u);
  std::u16string value;
  EXPECT_TRUE(info->getCodeValue(u"jobcode", u"usercode", value));
  EXPECT_EQ(value, u"4711");
  EXPECT_TRUE(info->getCodeValue(u"jobcode", u"item", value));
  EXPECT_EQ(value, u"jobcode");
  EXPECT_FALSE(info->getCodeValue(u"jobcode", u"password", value));
  EXPECT_EQ(drv_.countPrefix("pon: codedata jobcode"), 2u) << "asked once (size, data)";

  drv_.clearLog();
  EXPECT_FALSE(info->getCodeValue(u"jobcode", u"", value));
  EXPECT_TRUE(drv_.log().empty()) << "an empty key asks nothing";
  // Asking for another item must not be answered from the codes kept for "jobcode".
  EXPECT_TRUE(info->getCodeValue(u"other", u"item", value));
  EXPECT_EQ(value, u"other") << "another item answers with its own codes";
  EXPECT_FALSE(info->getCodeData(u"missing", data));
}

TEST_F(PondaClient, PopupDecisionDialogAndResults) {
  auto ponda = make();
  // A plain int lends its address as a non-null MetaDataIF pointer, since the test only has to
  // tell null from not null.
  int context = 0;
  MetaDataIF* metaData = reinterpret_cast<MetaDataIF*>(&context);
  EXPECT_FALSE(ponda->isNeededPopup(nullptr));
  EXPECT_FALSE(ponda->isNeededPopup(metaData));
  setenv("TESNAV_FAKE_PON_FAIL", "popup", 1);
  EXPECT_TRUE(ponda->isNeededPopup(metaData));
  ponda->popupDialog(u"12345");
  EXPECT_EQ(drv_.count("pon: popup 12345"), 1u);

  drv_.clearLog();
  EXPECT_FALSE(ponda->getPopupResult(u"", 1, 2));
  EXPECT_TRUE(drv_.log().empty()) << "an empty item asks nothing";
  EXPECT_TRUE(ponda->getPopupResult(u"popup_jobtype", 3, 4));
  EXPECT_EQ(drv_.count("pon: result popup_jobtype 3 4"), 1u);
  setenv("TESNAV_FAKE_PON_FAIL", "declined", 1);
  EXPECT_FALSE(ponda->getPopupResult(u"popup_jobtype", 3, 4));
}

// The cases cover a missing setting, a missing file, a load that fails and a library that loads
// but is refused. Each must give a null client.
TEST_F(PondaClient, LoadFailuresGiveNoObjectAndLeaveNothingLoaded) {
  const struct {
    const char* ini;
    const char* script;
  } cases[] = {
      {"[common_scope]\r\n", ""},
      {"[common_scope]\r\nPonda_DllName=missing.dll\r\n", ""},
      {kIni, "load"},
      {"[common_scope]\r\nPonda_DllName=testpopup_noresult.dll\r\n", ""},
  };
  for (const auto& c : cases) {
    drv_.ini(c.ini);
    setenv("TESNAV_FAKE_PON_FAIL", c.script, 1);
    EXPECT_FALSE(make()) << c.ini << c.script;
  }
  // Compared as a pair because the cases differ in whether the library gets attached at all;
  // whatever was attached has to be detached.
  EXPECT_EQ(drv_.count("pon: attach"), drv_.count("pon: detach")) << drv_.logText();
  EXPECT_EQ(drv_.countPrefix("pon: create"), 0u);
  EXPECT_FALSE(CreatePonda(drv_.module(), &lock_, nullptr, u"Drv", u"Office"));
  EXPECT_FALSE(CreatePonda(nullptr, &lock_, printer_.get(), u"Drv", u"Office"));
  EXPECT_FALSE(CreatePonda(drv_.module(), &lock_, printer_.get(), u"", u"Office"));
}

// A failed create differs from a failed load: the caller still gets a client and can call it
// without a null check, but hasPopupObject is false.
TEST_F(PondaClient, WithoutAPopupObjectEveryOperationFails) {
  setenv("TESNAV_FAKE_PON_FAIL", "create", 1);
  auto ponda = make();
  ASSERT_TRUE(ponda) << "still an object";
  EXPECT_FALSE(ponda->hasPopupObject());
  EXPECT_EQ(drv_.count("pon: detach"), 1u) << "the library is freed at once";
  // The script is cleared so that the failures below come from the missing popup object and not
  // from the library.
  unsetenv("TESNAV_FAKE_PON_FAIL");
  Bytes data = {5};
  std::u16string value;
  int context = 0;
  EXPECT_FALSE(ponda->getCurrentData(data));
  // The call fails and the vector keeps its 5; with a popup object and an empty store the same
  // call returns true.
  EXPECT_EQ(data, Bytes{5});
  EXPECT_FALSE(ponda->setFactoryData({1}));
  EXPECT_FALSE(ponda->isNeededPopup(reinterpret_cast<MetaDataIF*>(&context)));
  EXPECT_FALSE(ponda->getCodeData(u"jobcode", data));
  EXPECT_FALSE(ponda->getCodeValue(u"jobcode", u"usercode", value));
  EXPECT_FALSE(ponda->getPopupResult(u"popup_jobtype", 0, 0));
  ponda->popupDialog(u"x");
  // No object was created, so destroying the client must not release one.
  EXPECT_EQ(drv_.countPrefix("pon: release"), 0u);
}

}  // namespace
