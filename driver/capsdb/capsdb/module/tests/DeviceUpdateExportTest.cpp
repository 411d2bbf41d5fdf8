// CDB_DoUpdateNow against the fake communication libraries of the driver
// folder, in each of its answers.
#include <fstream>
#include <functional>

#include "CdbHost.h"
#include "tesnav/Root.h"

namespace cdbtest {
namespace {

class DoUpdateNow : public CdbTest {
 protected:
  void describe(const std::string& extra) {
    tesnav::testing::writeFile(tesnav::rootFolder() + "/fake-device.txt",
                               "address=192.0.2.10\ninterpreters=PCL XL Emulation\nlanguages=17\n"
                               "colorants=4\nmediaunit=4\nmediafeed=420000\nmediacross=297000\n"
                               "tray=Tray 1|297|210|1||0|3|8|1\n" +
                                   extra);
  }
  std::string model(void* h) {
    char16_t* text = cdb.getModelName(h);
    std::string copy = text ? WideToUtf8(text) : "<null>";
    if (text) cdb.releaseStream(text);
    return copy;
  }
};

TEST_F(DoUpdateNow, SameModelTakesTheDeviceValues) {
  describe(
      "model=Teska Sample Printer\nmemory=1073741824\nlocaloptions=1\n"
      "mediatype=0|2252|Heavy 2|0||0|100|6\n");
  void* h = open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(cdb.updateNow(h), 0);
  EXPECT_EQ(model(h), "Teska Sample Printer");
  EXPECT_EQ(cdb.value(h, u"memory"), "1024mb");
  EXPECT_EQ(cdb.value(h, u"hdd"), "installed");
  // The custom media types are stored for the next database object.
  ASSERT_EQ(data.values.count(u"CDB_CUSTOM_MEDIA_TYPE"), 1u);
  Text stored;
  const Bytes& b = data.values[u"CDB_CUSTOM_MEDIA_TYPE"];
  for (size_t i = 0; i + 1 < b.size(); i += 2) stored.push_back(char16_t(b[i] | b[i + 1] << 8));
  EXPECT_EQ(stored.substr(0, stored.find(u'\0')), u"thick\n+custom1\nHeavy 2\n2\n");
  cdb.release(h);
}

TEST_F(DoUpdateNow, OtherModels) {
  describe("model=Teska Sample Printer\nmemory=2147483648\n");
  CDB_DataAccess_S d = data.record();
  CDB_PrinterInfoAccess_S i = info.record();
  void* generic = cdb.create(u"Teska Printer", &d, &i, u"alice", 1, 0, nullptr);
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(cdb.updateNow(generic), 1);
  EXPECT_EQ(model(generic), "Teska Sample Printer");
  EXPECT_EQ(cdb.value(generic, u"memory"), "2048mb");
  cdb.release(generic);

  describe("model=Teska Unknown 9000\n");
  void* h = open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(cdb.updateNow(h), 2);
  EXPECT_EQ(model(h), "Teska Printer");
  EXPECT_EQ(cdb.value(h, u"geneinneritem_inputtray_tray1"), "on");
  EXPECT_EQ(cdb.value(h, u"geneinneritem_inputtray_tray2"), "off");
  cdb.release(h);
}

// The plug-in functions the device reports choose the option of a plug-in
// item alike on a model read from its package and on the cached model
// every later database is read from.
TEST_F(DoUpdateNow, PluginFunctionsChooseTheSameOptionOnACachedModel) {
  struct Case {
    const char* plugins;
    const char* expected;
  } cases[] = {
      {"watermark_print:0|borderline_frame:1", "notinstalled"},
      {"watermark_print:1|borderline_frame:0", "installed"},
  };
  for (const Case& c : cases) {
    describe(std::string("model=Teska Sample Printer\nplugins=") + c.plugins + "\n");
    data.values.erase(u"CDB_SERIALIZEDPSD");
    for (const char* source : {"package", "cache"}) {
      void* h = open();
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(cdb.updateNow(h), 0) << source;
      EXPECT_EQ(cdb.value(h, u"watermarkplugin"), c.expected) << c.plugins << " from the " << source;
      cdb.release(h);
      ASSERT_EQ(data.values.count(u"CDB_SERIALIZEDPSD"), 1u);
    }
  }
}

// Opening a device route can wait on the network: a database asks the
// device for the printer's address only when the address is read or the
// item or the portal button is described, and only once.
class DeviceContact : public DoUpdateNow {
 protected:
  void SetUp() override {
    DoUpdateNow::SetUp();
    log_ = tesnav::testing::tempFolder("contact") + "/fake.log";
    setenv("TESNAV_FAKE_LOG", log_.c_str(), 1);
    describe("model=Teska Sample Printer\n");
  }
  void TearDown() override { unsetenv("TESNAV_FAKE_LOG"); }
  // Calls of the communication libraries since the last look (their
  // loading and unloading aside).
  int deviceCalls() {
    std::ifstream in(log_);
    int n = 0;
    for (std::string line; std::getline(in, line);)
      if ((line.rfind("devicelink: ", 0) == 0 || line.rfind("tesnavcb: ", 0) == 0) &&
          line.find(": attach") == std::string::npos && line.find(": detach") == std::string::npos)
        ++n;
    in.close();
    std::remove(log_.c_str());
    return n;
  }
  bool portalDisabled(void* h) {
    CdbItemRecord* portal = cdb.getItem(h, u"btn_deviceportal");
    EXPECT_NE(portal, nullptr);
    bool disabled = portal && portal->disabled;
    if (portal) cdb.releaseList(portal);
    return disabled;
  }
  std::string log_;
};

TEST_F(DeviceContact, OnlyWhenTheAddressIsAskedForAndOnce) {
  // A database that never asks for the address contacts no device.
  void* h = open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(cdb.value(h, u"duplex"), "off");
  EXPECT_EQ(cdb.setValue(h, u"orientation", u"landscape", 0), 1);
  EXPECT_FALSE(cdb.names(cdb.featureNames, h).empty());
  CdbItemRecord* copies = cdb.getItem(h, u"copies");
  ASSERT_NE(copies, nullptr);
  cdb.releaseList(copies);
  cdb.release(h);
  EXPECT_EQ(deviceCalls(), 0);

  // Whichever asks first, the device is asked once in the database's life.
  const std::function<void(void*)> firstAsks[] = {
      [this](void* db) { EXPECT_EQ(cdb.value(db, u"wimportname"), "192.0.2.10"); },
      [this](void* db) {
        CdbItemRecord* item = cdb.getItem(db, u"wimportname");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(WideToUtf8(item->currentValue ? item->currentValue : u""), "192.0.2.10");
        cdb.releaseList(item);
      },
      [this](void* db) { EXPECT_FALSE(portalDisabled(db)); },
  };
  for (size_t k = 0; k < std::size(firstAsks); ++k) {
    SCOPED_TRACE(k);
    h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(deviceCalls(), 0);
    firstAsks[k](h);
    EXPECT_GT(deviceCalls(), 0);
    EXPECT_EQ(cdb.value(h, u"wimportname"), "192.0.2.10");
    EXPECT_FALSE(portalDisabled(h));
    EXPECT_EQ(cdb.setValue(h, u"orientation", u"portrait", 0), 1);
    EXPECT_EQ(deviceCalls(), 0);
    cdb.release(h);
  }
}

// Without a printer address the portal button is held fixed.
TEST_F(DeviceContact, NoAddressHoldsThePortalButton) {
  describe("model=Teska Sample Printer\nport.error=5\naddress.error=50\n");
  void* h = open();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(portalDisabled(h));
  EXPECT_EQ(cdb.value(h, u"wimportname"), "");
  cdb.release(h);
}

TEST_F(DoUpdateNow, FailuresChangeNothing) {
  struct Case {
    const char* faults;
    int32_t status;
  } cases[] = {
      {"model=Teska Other\nlanguages=5\ninterpreters=PCL 5e\n", 4},
      {"model=Teska Other\nport.error=5\nconnect=1223\n", 5},
      {"model=Teska Other\nport.error=5\nopen.error=31\n", 6},
      {"model=Teska Other\nport.error=5\naddress.error=50\n", 6},
      {"model=\nmemory=2147483648\n", 6},
  };
  for (const Case& c : cases) {
    describe(std::string("memory=2147483648\n") + c.faults);
    void* h = open();
    ASSERT_NE(h, nullptr);
    const std::string memory = cdb.value(h, u"memory");
    EXPECT_EQ(cdb.updateNow(h), c.status) << c.faults;
    EXPECT_EQ(model(h), "Teska Sample Printer") << c.faults;
    EXPECT_EQ(cdb.value(h, u"memory"), memory) << c.faults;
    EXPECT_EQ(data.values.count(u"CDB_CUSTOM_MEDIA_TYPE"), 0u) << c.faults;
    cdb.release(h);
  }
  EXPECT_EQ(cdb.updateNow(nullptr), 6);
}

}  // namespace
}  // namespace cdbtest
