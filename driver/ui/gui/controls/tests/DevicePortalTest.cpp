// The printer's web page: the address becomes an http address for the
// browser only when it is a host name or an IP address with an optional port.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "DevicePortal.h"
#include "tesnav/Shell.h"

namespace {

TEST(DevicePortalAddress, HostNamesAndAddressesWithAnOptionalPortOnly) {
  struct Case {
    const char16_t* address;
    const char16_t* url;  // null: nothing is opened
  } cases[] = {
      {u"192.168.0.10", u"http://192.168.0.10"},
      {u"printer.example.com", u"http://printer.example.com"},
      {u"printer:8080", u"http://printer:8080"},
      {u"fe80::1", u"http://[fe80::1]"},
      {u"2001:db8::7:1", u"http://[2001:db8::7:1]"},
      {u"[2001:db8::1]:8443", u"http://[2001:db8::1]:8443"},
      {u"", u"http://"},
      {u"printer:0", nullptr},
      {u"printer:99999", nullptr},
      {u"evil.com/path", nullptr},
      {u"user@host", nullptr},
      {u"host name", nullptr},
      {u"-host", nullptr},
      {u"[fe80::1", nullptr},
      {u"fe80::1::2::3:4:5:6:7:8", nullptr},
  };
  for (const Case& c : cases) {
    const auto url = DevicePortal::urlFor(c.address);
    if (c.url) {
      ASSERT_TRUE(url) << WideToUtf8(c.address);
      EXPECT_EQ(c.url, *url);
    } else {
      EXPECT_FALSE(url) << WideToUtf8(c.address);
    }
  }
}

class DevicePortalPress : public ControlFixture {};

TEST_F(DevicePortalPress, OpensTheAddressOfThePortItemAndIgnoresAModelWithoutIt) {
  tesnav::shell::clearExecutions();
  auto portal = DevicePortal::create(u"portal", model_);
  portal->onNotify(0, nullptr);
  EXPECT_TRUE(tesnav::shell::executions().empty());
  caps_.items[u"dptportname"] = {u"string", u"10.0.0.7", u""};
  portal->onNotify(0, nullptr);
  ASSERT_EQ(1u, tesnav::shell::executions().size());
  EXPECT_EQ(u"open", tesnav::shell::executions()[0].verb);
  EXPECT_EQ(u"http://10.0.0.7", tesnav::shell::executions()[0].file);
  EXPECT_EQ(SW_SHOWNORMAL, tesnav::shell::executions()[0].show);
}

// The database names the address item "wimportname": without a
// "dptportname" the portal opens that item's address.
TEST_F(DevicePortalPress, FallsBackToTheDatabasesImportNameItem) {
  tesnav::shell::clearExecutions();
  auto portal = DevicePortal::create(u"portal", model_);
  caps_.items[u"wimportname"] = {u"string", u"printer.example.com:8080", u""};
  portal->onNotify(0, nullptr);
  ASSERT_EQ(1u, tesnav::shell::executions().size());
  EXPECT_EQ(u"http://printer.example.com:8080", tesnav::shell::executions()[0].file);
  // Both present: the port item is asked first.
  tesnav::shell::clearExecutions();
  caps_.items[u"dptportname"] = {u"string", u"10.0.0.7", u""};
  portal->onNotify(0, nullptr);
  ASSERT_EQ(1u, tesnav::shell::executions().size());
  EXPECT_EQ(u"http://10.0.0.7", tesnav::shell::executions()[0].file);
}

}  // namespace
