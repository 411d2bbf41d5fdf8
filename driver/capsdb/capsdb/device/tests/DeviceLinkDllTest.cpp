/*
 * Exercises the two library bindings, DevLinkApiDll and CommDll, against fake libraries that
 * answer from a text description. A test writes the description, binds by module path, then opens
 * and reads. The fakes notice a new description between calls, so faults can be switched on under
 * a binding that is already open. The cases check how numeric results become link statuses, what
 * stays held after a failure, and that bindings do not disturb one another.
 */
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "DeviceLinkDll.h"
#include "DeviceQuery.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"

using namespace capsdb::device;

using DeviceLinkDllTest = FakePrinter;

// The two mappings part on 12 and 1237: failed while connecting, busy while asking for
// information. 1053 and 1223 are busy in both.
TEST_F(DeviceLinkDllTest, StatusMappings) {
  struct Case {
    uint32_t result;
    LinkStatus connect, info;
  } cases[] = {{0, kLinkDone, kLinkDone},    {1053, kLinkBusy, kLinkBusy},   {1223, kLinkBusy, kLinkBusy},
               {12, kLinkFailed, kLinkBusy}, {1237, kLinkFailed, kLinkBusy}, {5, kLinkFailed, kLinkFailed}};
  for (const Case& c : cases) {
    EXPECT_EQ(connectStatus(c.result), c.connect) << c.result;
    EXPECT_EQ(infoStatus(c.result), c.info) << c.result;
  }
  // Only the file name gives way; the library is expected in the module's own folder.
  EXPECT_EQ(deviceLinkLibraryPath(u"C:\\d\\tesnavcd.dll"), u"C:\\d\\DevLinkApi64.dll");
}

// The cut counts characters and ignores where the dot is: tesnavcd.so loses vcd.so and becomes
// tesna plus cb.dll. A path of exactly six characters leaves just the new name. A shorter path, an
// empty code or an empty extension gives an empty result.
TEST(CompanionModulePath, TheLastSixCharactersGiveWayToCodeAndExtension) {
  struct Case {
    const char16_t* module;
    const char16_t* code;
    const char16_t* extension;
    const char16_t* sibling;
  } cases[] = {
      {u"C:\\d\\tesnavcd.dll", u"cb", u"dll", u"C:\\d\\tesnavcb.dll"},
      {u"C:\\d\\driver.dll", u"cb", u"dll", u"C:\\d\\drivcb.dll"},  // no code letters: still six go
      {u"C:\\d\\tesnavcd.so", u"cb", u"dll", u"C:\\d\\tesnacb.dll"},
      {u"cd.dll", u"cb", u"dll", u"cb.dll"},
      {u"a.dll", u"cb", u"dll", u""},
      {u"C:\\d\\tesnavcd.dll", u"", u"dll", u""},
      {u"C:\\d\\tesnavcd.dll", u"cb", u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(companionModulePath(c.module, c.code, c.extension), c.sibling) << tesnav::utf8FromUtf16(c.module);
}

TEST_F(DeviceLinkDllTest, OpenStatuses) {
  struct Case {
    const char* faults;
    LinkStatus status;
    // True once the open itself has worked, even if the connect after it fails; an open or address
    // error leaves no device.
    bool holdsDevice;
  } cases[] = {
      {"", kLinkDone, true},
      {"connect=1223\n", kLinkBusy, true},  // the handle stays held until close
      {"connect=1053\n", kLinkBusy, true},
      {"connect=31\n", kLinkFailed, true},
      {"open.error=31\n", kLinkFailed, false},
      {"address.error=50\n", kLinkNoAddress, false},
      {"address.error=2\n", kLinkFailed, false},
  };
  // Fresh bindings for each case keep handles and statuses from carrying over. Both libraries must
  // report the same status for the same fault.
  for (const Case& c : cases) {
    describeSample(c.faults);
    auto devLink = DevLinkApiDll::create(modulePath());
    ASSERT_TRUE(devLink);
    EXPECT_EQ(devLink->open("P1"), c.status) << c.faults;
    EXPECT_EQ(devLink->hasDevice(), c.holdsDevice) << c.faults;
    auto comm = CommDll::create(modulePath());
    ASSERT_TRUE(comm);
    EXPECT_EQ(comm->openEx("P1", "tamvor"), c.status) << c.faults;
  }
  describeSample();
  auto comm = CommDll::create(modulePath());
  EXPECT_EQ(comm->openEx("P1", "public"), kLinkFailed);  // community refused
}

TEST_F(DeviceLinkDllTest, MissingLibraryAndUnknownAddress) {
  EXPECT_FALSE(DevLinkApiDll::create(u"C:\\nowhere\\tesnavcd.dll"));
  EXPECT_FALSE(CommDll::create(u"C:\\nowhere\\tesnavcd.dll"));
  // One entry point missing is as good as no library (SNMP callers too).
  const std::u16string partial =
      tesnav::windowsPath(std::string(TESNAV_BINARY_DIR) + "/testlibs/device-partial/tesnavcd.dll");
  EXPECT_FALSE(DevLinkApiDll::create(partial));
  EXPECT_FALSE(CommDll::create(partial));
  // Starts at 0, so the 2 below shows that the failed creation wrote it.
  uint32_t status = 0;
  EXPECT_FALSE(SnmpDeviceQuery::create(u"P1", "tamvor", status, partial));
  EXPECT_EQ(status, 2u);
  // This replaces the whole description, so the library still binds but neither getAddress nor
  // openMib has an address to work with.
  describe("model=x\n");  // no address known
  auto comm = CommDll::create(modulePath());
  ASSERT_TRUE(comm);
  std::string address = "kept";
  EXPECT_EQ(comm->getAddress("P1", address), kLinkNoAddress);
  EXPECT_EQ(comm->openMib("P1"), kLinkNoAddress);
}

TEST_F(DeviceLinkDllTest, ALibraryMissingAtOneBindIsFoundOnceItIsThereAndBindingsShareIt) {
  // A folder of its own with a module path in it, and no libraries yet.
  const std::string folder = tesnav::testing::tempFolder("devicelink");
  const std::u16string module = tesnav::windowsPath(folder + "/tesnavcd.dll");
  // Failing here first shows that a failed load is not remembered: the same path must succeed once
  // the files are copied in.
  EXPECT_FALSE(DevLinkApiDll::create(module));
  EXPECT_FALSE(CommDll::create(module));
  for (const char* name : {"DevLinkApi64.dll", "tesnavcb.dll"})
    tesnav::testing::writeFile(folder + "/" + name,
                               tesnav::testing::readFile(std::string(TESNAV_DRIVER_DIR) + "/" + name));
  describeSample();
  // Bound again and again, in turn and at once, each binding reaches the
  // device through its own handle.
  auto first = CommDll::create(module);
  auto second = CommDll::create(module);
  auto link = DevLinkApiDll::create(module);
  ASSERT_TRUE(first && second && link);
  EXPECT_EQ(first->openEx("P1", "tamvor"), kLinkDone);
  EXPECT_EQ(link->open("P1"), kLinkDone);
  // Letting go of one binding must not unload the library or disturb the others; second is opened
  // only after this.
  first.reset();
  EXPECT_EQ(second->openEx("P1", "tamvor"), kLinkDone);
  EXPECT_TRUE(second->hasDevice());
  std::string address;
  EXPECT_EQ(CommDll::create(module)->getAddress("P1", address), kLinkDone);
  EXPECT_EQ(address, "192.0.2.10");
}

// The description is complete, so the refusals come from the order of calls alone: until openMib
// has succeeded, the calls answer false and the count is 0.
TEST_F(DeviceLinkDllTest, MibCallsNeedTheModule) {
  describeSample();
  auto comm = CommDll::create(modulePath());
  ASSERT_TRUE(comm);
  char buffer[256] = {};
  uint32_t value = 0;
  EXPECT_FALSE(comm->mibSetup(".1.3.6.1.2.1.1.5.0", "tamvor"));
  EXPECT_FALSE(comm->mibRequestValue(buffer, 256));
  EXPECT_FALSE(comm->mibRequestDwordValue(&value));
  EXPECT_FALSE(comm->mibEnd());
  EXPECT_EQ(comm->mibValueCount(10, 5), 0u);

  // From here the order is openMib, mibSetup, a request, mibEnd. A wrong community already shows
  // at mibSetup, as the last check has it.
  ASSERT_EQ(comm->openMib("P1"), kLinkDone);
  ASSERT_TRUE(comm->mibSetup(".1.3.6.1.2.1.1.5.0", "tamvor"));
  ASSERT_TRUE(comm->mibRequestValue(buffer, 256));
  EXPECT_STREQ(buffer, "Teska Sample C300");
  EXPECT_TRUE(comm->mibEnd());
  EXPECT_FALSE(comm->mibSetup(".1.3.6.1.2.1.1.5.0", "public"));
}

TEST_F(DeviceLinkDllTest, PortStatesAndReads) {
  // Result and state are separate: port=2 opens with result 0 and yet reports state 1.
  struct Case {
    const char* faults;
    uint32_t result, state;
  } cases[] = {{"", 0, 0}, {"port=2\n", 0, 1}, {"port=5\n", 0, 1}, {"port=4\n", 1, 99}, {"port.error=5\n", 2, 99}};
  for (const Case& c : cases) {
    describeSample(c.faults);
    auto comm = CommDll::create(modulePath());
    ASSERT_TRUE(comm);
    // No case reports 99 as a state, so finding it afterwards means a failed open left the
    // caller's variable alone.
    uint32_t state = 99;
    EXPECT_EQ(comm->openPort("P1", "tamvor", &state), c.result) << c.faults;
    EXPECT_EQ(state, c.state) << c.faults;
  }

  describeSample();
  auto comm = CommDll::create(modulePath());
  uint32_t state = 0;
  ASSERT_EQ(comm->openPort("P1", "tamvor", &state), 0u);
  BIDI_DATA data = nullptr;
  ASSERT_EQ(comm->requestData(&data, 0x100), kLinkDone);
  std::vector<int32_t> languages;
  EXPECT_EQ(comm->readInts(data, 3, languages), kLinkDone);
  EXPECT_EQ(languages, (std::vector<int32_t>{5, 17}));
  // Items 304 and 306 run in parallel, names and flags in the same order: watermark has 1 and
  // borderline 0.
  std::vector<std::string> plugins;
  EXPECT_EQ(comm->readStrings(data, 304, plugins), kLinkDone);
  EXPECT_EQ(plugins, (std::vector<std::string>{"watermark", "borderline"}));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(comm->readBytes(data, 306, bytes), kLinkDone);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0}));
  std::string text;
  EXPECT_EQ(comm->readDeviceText(text), kLinkDone);
  EXPECT_EQ(text, "Teska Sample C300");

  // The data handle from before is read again with faults on: 3 is a failure, while 56 counts as
  // busy. The list is emptied first so that the check proves nothing was added.
  describeSample("value.error=3\ntext.error=56\n");
  languages.clear();
  EXPECT_EQ(comm->readInts(data, 3, languages), kLinkFailed);
  EXPECT_TRUE(languages.empty());
  EXPECT_EQ(comm->readDeviceText(text), kLinkBusy);
  describeSample("request.error=56\n");
  EXPECT_EQ(comm->requestData(&data, 4), kLinkBusy);
  describeSample("request.error=5\n");
  EXPECT_EQ(comm->requestData(&data, 4), kLinkFailed);
}

// The description has no address here, so it must come from the spooler: the printer Office leads
// to its port, and the port to a host address. Elsewhere is no known printer and gets
// kLinkNoAddress.
TEST_F(DeviceLinkDllTest, AddressFromThePrintersPort) {
  tesnav::spool::PortConfig port;
  port.name = u"IP_198.51.100.7";
  port.hostAddress = u"198.51.100.7";
  ASSERT_TRUE(tesnav::spool::setPort(port));
  tesnav::spool::PrinterConfig printer;
  printer.name = u"Office";
  printer.portName = port.name;
  ASSERT_TRUE(tesnav::spool::addPrinter(printer));
  describe("model=Teska Sample C300\n");
  auto devLink = DevLinkApiDll::create(modulePath());
  ASSERT_TRUE(devLink);
  std::string address;
  EXPECT_EQ(devLink->getAddress("Office", address), kLinkDone);
  EXPECT_EQ(address, "198.51.100.7");
  EXPECT_EQ(devLink->getAddress("Elsewhere", address), kLinkNoAddress);
  // Only the printer name is passed, so this succeeds only if open also finds the address through
  // the port.
  EXPECT_EQ(devLink->open("Office"), kLinkDone);
}
