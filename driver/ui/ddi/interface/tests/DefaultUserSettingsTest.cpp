/*
 * Runs DefaultUserSettings for two printers against an install folder on disk and a database
 * double that records its calls. A settings object reads the section of its printer from tpcl.ini;
 * applyToCapsDB then passes the values to the database, and storeCustomization puts the bytes of a
 * .ucf file into the printer's registry data. Loading uses up the section it read, so the checks
 * in a test depend on the loads before them. The fixture attaches its lock before a test body uses
 * the registry and detaches it afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "CapsDBIF.h"
#include "CriticalSection.h"
#include "DefaultUserSettings.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::writeFile;

// Records what the settings hand to the database; answers current values
// from a table.
class RecordingCapsDB : public CapsDBIF {
 public:
  // Keeps the writes in call order, so a test can check the sequence as well as the content.
  std::vector<std::pair<std::u16string, std::u16string>> set;
  std::vector<std::u16string> read;
  std::map<std::u16string, std::u16string> current;
  int released = 0;

  CdbNameRecord* getExtendDLLFileNameList() override { return nullptr; }
  CdbNameRecord* getFeatureNameList() override { return nullptr; }
  CdbNameRecord* getOptionNameList() override { return nullptr; }
  CdbNameRecord* getAttributeNameList() override { return nullptr; }
  // Records the name before the lookup, so queries for unknown items count as reads too. A found
  // value is returned as a heap copy that has to come back through releaseStream; an unknown item
  // gives nullptr and leaves nothing to release.
  char16_t* getItemCurrentValue(const char16_t* name) override {
    read.push_back(name);
    auto found = current.find(name);
    if (found == current.end()) return nullptr;
    // One unit more than the text for the terminating zero: "off" takes four.
    auto* copy = new char16_t[found->second.size() + 1];
    std::copy(found->second.begin(), found->second.end(), copy);
    copy[found->second.size()] = 0;
    return copy;
  }
  CdbItemRecord* getItem(const char16_t*) override { return nullptr; }
  CdbItemStaticInfoRecord* getItemStaticInfo(const char16_t*) override { return nullptr; }
  CdbDataItemRecord* getDataItemList(const char16_t*) override { return nullptr; }
  bool releaseStream(char16_t* text) override {
    delete[] text;
    ++released;
    return true;
  }
  bool releaseList(void*) override { return true; }
  bool releaseItem(void*) override { return true; }
  bool releaseInfo(void*) override { return true; }
  bool setItemCurrentValue(const char16_t* name, const char16_t* value, uint32_t flag) override {
    // Each value has to arrive with flag 1; a different flag fails the test that made the call.
    EXPECT_EQ(1u, flag);
    set.emplace_back(name, value);
    return true;
  }
  bool setMultiItemCurrentValue(const char16_t*) override { return true; }
  bool resetItemCurrentValue(const char16_t*) override { return true; }
  bool resetMultiItemCurrentValue(const char16_t*) override { return true; }
  uint32_t doUpdateNow() override { return 0; }
  const char16_t* getModelName() override { return u"Model"; }
};

class DefaultSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* name : {u"Office", u"Lab"}) {
      tesnav::spool::PrinterConfig config;
      config.name = name;
      ASSERT_TRUE(tesnav::spool::addPrinter(config));
    }
    lock.attach();
    office = PrinterHandle::create(u"Office", 1);
    lab = PrinterHandle::create(u"Lab", 1);
    // The trailing slash lets tests append a file name directly.
    folder = tesnav::testing::tempFolder("install") + "/";
  }
  void TearDown() override { lock.detach(); }

  std::u16string installFolder() const { return tesnav::windowsPath(folder); }
  // The settings receive pointers to the lock and the printer, both owned by the fixture, which
  // outlives the objects made in a test body.
  DefaultUserSettings settingsFor(PrinterHandle* printer) {
    return DefaultUserSettings(installFolder(), u"tesnavui", &lock, printer);
  }
  // Ignores the result of getBinary, so a test that expects no stored data checks for an empty
  // vector.
  std::vector<uint8_t> customization(PrinterHandle* printer) {
    RegistoryAccess registry(printer, &lock, u"PrinterDriverData");
    std::vector<uint8_t> bytes;
    registry.getBinary(u"UI_Customize", bytes, u"capsdb_scope");
    return bytes;
  }

  // Declared before the handles and therefore destroyed after them.
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> office;
  std::unique_ptr<PrinterHandle> lab;
  std::string folder;
};

// Follows one ini file until it is used up. The section [office] and the key setusercode also show
// that the printer name and the keys match without regard to case.
TEST_F(DefaultSettings, SectionOfThePrinterIsAppliedOnceAndOtherPrintersKeepTheirs) {
  writeFile(folder + "tpcl.ini",
            "[office]\nsetusercode=1234\nSetAuthenticationMode=1\nSetAuthenticationSecureMode=on\n"
            "SetOwnerID=owner\ndefaultUCF=office.ucf\n"
            "[Lab]\nSetUserID=lab-user\n");
  writeFile(folder + "office.ucf", "<custom/>");
  writeFile(folder + "tesnavui.ucf", "<default/>");

  DefaultUserSettings settings = settingsFor(office.get());
  ASSERT_TRUE(settings.load());
  // The 1 of SetAuthenticationMode becomes userauthentication "on", while the word "on" given for
  // SetAuthenticationSecureMode ends as withencryption "off".
  const std::map<std::u16string, std::u16string> expected = {
      {u"usercode", u"1234"}, {u"userauthentication", u"on"}, {u"withencryption", u"off"}, {u"username", u"owner"}};
  EXPECT_EQ(expected, settings.values());
  EXPECT_TRUE(settings.storeCustomization());
  // These are the nine bytes of office.ucf, which defaultUCF names; tesnavui.ucf exists too but is
  // not used here.
  EXPECT_EQ(std::vector<uint8_t>({'<', 'c', 'u', 's', 't', 'o', 'm', '/', '>'}), customization(office.get()));

  RecordingCapsDB db;
  db.current = {{u"popup_jobtype", u"off"}, {u"popup_usercode", u"on"}, {u"popup_billingcode", u"on"}};
  settings.applyToCapsDB(&db);
  ASSERT_EQ(4u, db.set.size());
  EXPECT_EQ(u"userauthentication", db.set[0].first);  // in item-name order
  EXPECT_EQ(u"withencryption", db.set[3].first);
  // The search for an enabled pop-up stops at the first "on": popup_usercode ends it, so
  // popup_billingcode is not asked although it is on as well. Both values read were found, hence
  // two releases.
  EXPECT_EQ(std::vector<std::u16string>({u"popup_jobtype", u"popup_usercode"}), db.read);
  EXPECT_EQ(2, db.released);
  int32_t popup = 0;
  RegistoryAccess registry(office.get(), &lock, u"PrinterDriverData");
  EXPECT_TRUE(registry.getInt(u"EnablePopup", popup, u"gr_scope"));
  EXPECT_EQ(1, popup);

  // The file keeps the other printer's section, and a second read of the
  // first printer finds nothing.
  EXPECT_EQ(std::string::npos, readFile(folder + "tpcl.ini").find("1234"));
  DefaultUserSettings again = settingsFor(office.get());
  ASSERT_TRUE(again.load());
  EXPECT_TRUE(again.values().empty());

  DefaultUserSettings labSettings = settingsFor(lab.get());
  ASSERT_TRUE(labSettings.load());
  EXPECT_EQ((std::map<std::u16string, std::u16string>{{u"userid", u"lab-user"}}), labSettings.values());
  // The Lab section has no defaultUCF, so the path falls back to the base name given to the
  // settings plus .ucf.
  EXPECT_EQ(installFolder() + u"tesnavui.ucf", labSettings.customizationPath());
  EXPECT_TRUE(readFile(folder + "tpcl.ini").empty()) << "the file goes once every section was used";
}

TEST_F(DefaultSettings, CustomizationRulesAndPopupSwitch) {
  // A printer with customization data keeps it.
  RegistoryAccess registry(office.get(), &lock, u"PrinterDriverData");
  ASSERT_TRUE(registry.setPrinterDataBinary(u"UI_Customize", {1, 2}, u"capsdb_scope"));
  writeFile(folder + "tesnavui.ucf", "<default/>");
  DefaultUserSettings kept = settingsFor(office.get());
  ASSERT_TRUE(kept.load());
  // Keeping the existing data counts as success, so true does not mean that a file was stored.
  EXPECT_TRUE(kept.storeCustomization());
  EXPECT_EQ(std::vector<uint8_t>({1, 2}), customization(office.get()));

  // A defaultUCF that is missing, or that names a path outside the
  // installation, stores nothing even though the default file exists.
  for (const char* ucf : {"missing.ucf", "..\\tesnavui.ucf", "/etc/passwd", "C:\\x.ucf"}) {
    // Written anew for each name, because the load of the round before has already taken the
    // section.
    writeFile(folder + "tpcl.ini", std::string("[Lab]\ndefaultUCF=") + ucf + "\n");
    DefaultUserSettings settings = settingsFor(lab.get());
    ASSERT_TRUE(settings.load());
    EXPECT_FALSE(settings.storeCustomization()) << ucf;
    EXPECT_TRUE(customization(lab.get()).empty()) << ucf;
  }

  // No pop-up item on: EnablePopup keeps its value.
  ASSERT_TRUE(registry.setInt(u"EnablePopup", 7, u"gr_scope"));
  RecordingCapsDB db;
  db.current = {{u"popup_jobtype", u"off"}};
  kept.applyToCapsDB(&db);
  kept.applyToCapsDB(nullptr);
  // With no item on, the search runs through all five pop-up items, four of them unknown to this
  // table. The call with a null database adds no read.
  EXPECT_EQ(5u, db.read.size());
  int32_t popup = 0;
  EXPECT_TRUE(registry.getInt(u"EnablePopup", popup, u"gr_scope"));
  EXPECT_EQ(7, popup);
}

// A load for a printer without a section must leave the file as it is, since the section in it
// still waits for Lab. The values stay empty and the customization path is the default one.
TEST_F(DefaultSettings, FileWithoutTheSectionIsLeftForThePrinterItNames) {
  writeFile(folder + "tpcl.ini", "[Lab]\nSetUserCode=9\n");
  DefaultUserSettings settings = settingsFor(office.get());
  ASSERT_TRUE(settings.load());
  EXPECT_TRUE(settings.values().empty());
  EXPECT_EQ(installFolder() + u"tesnavui.ucf", settings.customizationPath());
  EXPECT_NE(std::string::npos, readFile(folder + "tpcl.ini").find("SetUserCode=9"));
}

}  // namespace
