// The customization document in printer data: feature locks, string
// limits, device settings and the print-time pop-up, and documents that
// are broken or name what the model lacks.
#include "CdbHost.h"

namespace cdbtest {
namespace {

std::string utf8(const char16_t* text) { return text ? WideToUtf8(std::u16string(text)) : "<null>"; }

const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<ucf version="1.0">
  <featurelock>
    <item name="orientation" fixvalue="landscape"/>
    <item name="duplex">
      <pickone name="off"/>
      <pickone name="opentotop"/>
    </item>
    <item name="username" fixvalue="@loginname"/>
    <item name="nosuchitem" fixvalue="x"/>
    <item name="it's" fixvalue="x"/>
  </featurelock>
  <modifyitem>
    <item name="userid"><string max="4"/></item>
    <item name="duplex"><string max="4"/></item>
  </modifyitem>
  <devicesettings independent="no" drivername="Another Driver">
    <item name="usercode" value="111"/>
  </devicesettings>
  <devicesettings independent="yes">
    <item name="usercode" value="4321"/>
  </devicesettings>
  <popupbeforeprint type="usercode">
    <item name="usercode" defaultstring="default" store="no"/>
  </popupbeforeprint>
</ucf>)";

TEST_F(CdbTest, FeatureLocksFixAndRestrictValues) {
  data.putText(u"UI_Customize", kDocument);
  void* h = open(u"alice");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(cdb.value(h, u"customize_enable"), "on");

  // A lock without allowed names fixes the value.
  EXPECT_EQ(cdb.value(h, u"orientation"), "landscape");
  EXPECT_EQ(cdb.setValue(h, u"orientation", u"portrait", 0), 0);
  EXPECT_EQ(cdb.value(h, u"orientation"), "landscape");
  CdbItemRecord* orientation = cdb.getItem(h, u"orientation");
  ASSERT_NE(orientation, nullptr);
  for (auto* p = static_cast<CdbPickOneRecord*>(orientation->kindRecord); p; p = p->next)
    EXPECT_EQ(p->locked, utf8(p->name) == "portrait" ? 1u : 0u) << utf8(p->name);
  cdb.releaseList(orientation);

  // Allowed names without a fixed value: the current value "off" is allowed
  // and stays; "opentoleft" is refused.
  EXPECT_EQ(cdb.value(h, u"duplex"), "off");
  EXPECT_EQ(cdb.setValue(h, u"duplex", u"opentoleft", 0), 0);
  EXPECT_EQ(cdb.setValue(h, u"duplex", u"opentotop", 0), 1);
  EXPECT_EQ(cdb.value(h, u"duplex"), "opentotop");

  // "@loginname" is the account the database was opened for.
  EXPECT_EQ(cdb.value(h, u"username"), "alice");
  CdbItemRecord* username = cdb.getItem(h, u"username");
  ASSERT_NE(username, nullptr);
  EXPECT_EQ(username->locked, 1u);
  cdb.releaseList(username);
  cdb.release(h);
}

TEST_F(CdbTest, StringLimitsDeviceSettingsAndPopup) {
  data.putText(u"UI_Customize", kDocument);
  void* h = open(u"alice");
  ASSERT_NE(h, nullptr);
  CdbItemRecord* userid = cdb.getItem(h, u"userid");
  ASSERT_NE(userid, nullptr);
  auto* limit = static_cast<CdbStringRecord*>(userid->kindRecord);
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->maxLength, 4);
  EXPECT_EQ(limit->minLength, 1);  // kept
  cdb.releaseList(userid);
  EXPECT_EQ(cdb.setValue(h, u"userid", u"abcde", 0), 0);

  // Only the section for every driver applies to this driver.
  EXPECT_EQ(cdb.value(h, u"usercode"), "4321");
  EXPECT_EQ(info.frees, 1);  // the driver name was asked once and given back

  EXPECT_EQ(cdb.value(h, u"popup_usercode"), "on");
  EXPECT_EQ(cdb.value(h, u"popup_jobtype"), "off");
  cdb.release(h);
}

// Each pop-up section switches on its own kind; its fields get their display
// and store items, the rule table's defaults where the section says nothing.
TEST_F(CdbTest, PopupSectionsSwitchOnTheirKindsAndTheirFields) {
  data.putText(u"UI_Customize", R"(<?xml version="1.0" encoding="UTF-8"?>
<ucf version="1.0">
  <popupbeforeprint type="jobtype">
    <item name="password" defaultstring="blank" store="yes"/>
    <item name="filename" defaultstring="nonsense" store="maybe"/>
  </popupbeforeprint>
  <popupbeforeprint type="singlesignon"/>
  <popupbeforeprint type="nosuchkind"/>
</ucf>)");
  void* h = open(u"alice");
  ASSERT_NE(h, nullptr);
  const struct {
    const char16_t* item;
    const char* value;
  } cases[] = {
      {u"popup_jobtype", "on"},
      {u"popup_singlesignon", "on"},
      {u"popup_usercode", "off"},
      {u"popup_authentications", "off"},
      {u"popup_billingcode", "off"},
      {u"popup_password_display", "blank"},
      {u"popup_password_store", "yes"},
      {u"popup_documentserver_password_display", "blank"},  // driven by "password"
      {u"popup_documentserver_password_store", "yes"},
      {u"popup_filename_display", "default"},  // values outside the lists change nothing
      {u"popup_filename_store", "yes"},  // the model's own item, as it was
      {u"popup_userid_display", "default"},
      {u"popup_loginusername_store", "yes"},  // the single sign-on row
  };
  for (const auto& c : cases) EXPECT_EQ(cdb.value(h, c.item), c.value) << utf8(c.item);
  cdb.release(h);
}

// A device setting of a plug-in item passes the item's own check, becomes
// its default and reaches the plug-in; a value the item refuses changes
// nothing.
TEST_F(CdbTest, DeviceSettingsReachPluginItems) {
  struct Case {
    const char* item;
    const char* value;
    const char* other;     // a value set afterwards, to reset from
    const char* expected;  // value and default after the load
  } cases[] = {
      {"stamp_mode", "draft", "off", "draft"},
      {"stamp_mode", "bogus", "draft", "off"},
      {"ruler_width", "7", "2", "7"},
      {"ruler_width", "12", "2", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + "=" + c.value);
    data.values.clear();
    data.putText(u"UI_Customize", std::string("<ucf version=\"1.0\"><devicesettings independent=\"yes\">") +
                                      "<item name=\"" + c.item + "\" value=\"" + c.value +
                                      "\"/></devicesettings></ucf>");
    FakePluginFolder folder({u"stamp", u"ruler"});
    void* h = open(u"alice", &folder);
    ASSERT_NE(h, nullptr);
    const Text item = Utf8ToWide(c.item);
    EXPECT_EQ(cdb.value(h, item.c_str()), c.expected);
    EXPECT_EQ(WideToUtf8(item == u"stamp_mode" ? folder.stampValue : folder.rulerValue), c.expected);
    ASSERT_EQ(cdb.setValue(h, item.c_str(), Utf8ToWide(c.other).c_str(), 0), 1);
    cdb.resetValue(h, item.c_str());
    EXPECT_EQ(cdb.value(h, item.c_str()), c.expected);
    cdb.release(h);
    EXPECT_EQ(folder.handedOut, 0);
  }
}

TEST_F(CdbTest, DocumentsThatLockNothing) {
  struct Case {
    const char* name;
    std::string document;
    bool customized;
  } cases[] = {
      {"not xml", "<ucf version=\"1.0\"><featurelock>", false},
      {"binary", std::string("\x00\xff\x13\x07", 4), false},
      {"modification root",
       "<modification version=\"1.0\"><featurelock><item name=\"orientation\" "
       "fixvalue=\"landscape\"/></featurelock></modification>",
       false},
      {"empty section", "<ucf version=\"1.0\"><featurelock/></ucf>", false},
      {"unknown items only",
       "<ucf version=\"1.0\"><featurelock><item name=\"nosuch\" fixvalue=\"x\"/>"
       "<item name=\"a']|//*[@name='b\" fixvalue=\"x\"/></featurelock></ucf>",
       true},
      {"value outside the options",
       "<ucf version=\"1.0\"><featurelock><item name=\"orientation\" "
       "fixvalue=\"sideways\"/></featurelock></ucf>",
       true},
  };
  for (const Case& c : cases) {
    data.values.clear();
    data.putText(u"UI_Customize", c.document);
    void* h = open();
    ASSERT_NE(h, nullptr) << c.name;
    EXPECT_EQ(cdb.value(h, u"customize_enable"), c.customized ? "on" : "<null>") << c.name;
    EXPECT_EQ(cdb.value(h, u"orientation"), "portrait") << c.name;
    EXPECT_EQ(cdb.setValue(h, u"orientation", u"landscape", 0), 1) << c.name;  // not locked
    EXPECT_EQ(cdb.value(h, u"duplex"), "off") << c.name;
    if (cdb.value(h, u"orientation") != "landscape") ADD_FAILURE() << c.name;
    cdb.release(h);
  }
}

}  // namespace
}  // namespace cdbtest
