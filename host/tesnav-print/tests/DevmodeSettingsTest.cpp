// The settings of a driver devmode as the host reads them through the
// printer interface: each devmode gives its own, whatever was read before.
#include "DriverModules.h"
#include "PrintRoadFixture.h"
#include "PrinterInterface.h"
#include "tesnav/Spooler.h"
#include "win/winddiui.h"

namespace {

TEST(DevmodeSettings, EachDevmodeGivesItsOwnSettingsWhateverWasReadBefore) {
  tesnav::spool::PrinterConfig config;
  ASSERT_TRUE(printroad::installSamplePrinter());
  ASSERT_TRUE(tesnav::spool::getPrinter(u"Tesnav Sample Printer", config));
  const auto driver = tesnav::host::PrinterInterface::load(tesnav::host::driverModulesOf(config).printerInterface);
  ASSERT_TRUE(driver);
  DWORD error = 0;
  const std::vector<BYTE> first = driver->defaultDevmode(config.name, error);
  ASSERT_FALSE(first.empty()) << error;
  Json::Value firstSettings;
  ASSERT_TRUE(driver->settingsOf(first, firstSettings));
  ASSERT_NE("opentoleft", firstSettings["duplex"].asString());
  std::vector<BYTE> second = first;
  Json::Value changed = firstSettings;
  changed["duplex"] = "opentoleft";
  ASSERT_TRUE(driver->writeSettings(second, changed, true));
  // In turn, each devmode's own settings, the same as read the first time.
  for (int round = 0; round < 2; ++round) {
    Json::Value settings;
    ASSERT_TRUE(driver->settingsOf(second, settings));
    EXPECT_EQ(changed, settings);
    ASSERT_TRUE(driver->settingsOf(first, settings));
    EXPECT_EQ(firstSettings, settings);
  }
  // A devmode whose stream is damaged holds no settings, even right after
  // a sound one was read.
  std::vector<BYTE> damaged = first;
  std::fill(damaged.begin() + sizeof(DEVMODEW), damaged.end(), BYTE{0xFF});
  Json::Value none;
  EXPECT_FALSE(driver->settingsOf(damaged, none));
}

}  // namespace
