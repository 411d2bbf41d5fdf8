/*
 * Checks which community string is found for a printer's port. The helpers register printers and
 * ports with the spooler, and GetPortCommunity goes from the printer to its port and reads the
 * port's record. When no community can be had that way, the default is used, which a registry
 * value can replace.
 */
#include <gtest/gtest.h>

#include "PortCommunity.h"
#include "PrinterHandle.h"
#include "tesnav/Spooler.h"
#include "windows.h"

namespace {

// The ASSERT ends just this helper, not the calling test, which goes on with the failure recorded.
void addPrinter(const std::u16string& name, const std::u16string& port, const std::u16string& server = u"") {
  tesnav::spool::PrinterConfig config;
  config.name = name;
  config.portName = port;
  config.serverName = server;
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
}

void addPort(const std::u16string& name, const std::u16string& community, bool tcp = true) {
  tesnav::spool::PortConfig port;
  port.name = name;
  port.hostAddress = u"10.0.0.5";
  port.community = community;
  port.standardTcpIp = tcp;
  ASSERT_TRUE(tesnav::spool::setPort(port));
}

std::u16string communityOf(const std::u16string& printer) {
  auto handle = PrinterHandle::create(printer, 0);
  return GetPortCommunity(handle.get(), nullptr);
}

TEST(PortCommunity, FromThePortRecordOrTheDefault) {
  addPort(u"IP_10.0.0.5", u"office");
  addPort(u"IP_empty", u"");
  // A community of 32 characters has to come back whole, without being cut.
  addPort(u"IP_long", std::u16string(32, u'k'));
  addPort(u"LPT1:", u"", false);
  addPrinter(u"Plain", u"IP_10.0.0.5");
  addPrinter(u"Empty", u"IP_empty");
  addPrinter(u"Long", u"IP_long");
  addPrinter(u"Local", u"LPT1:");
  addPrinter(u"NoPort", u"");
  addPrinter(u"Unknown", u"IP_9.9.9.9");
  EXPECT_EQ(communityOf(u"Plain"), u"office");
  EXPECT_EQ(communityOf(u"Long"), std::u16string(32, u'k'));
  // Five ways to the default: an empty community, a port that is not TCP/IP, no port, an
  // unregistered port and an unregistered printer. The label takes the first three characters, so
  // each name needs at least that many.
  for (const char16_t* name : {u"Empty", u"Local", u"NoPort", u"Unknown", u"Missing"})
    EXPECT_EQ(communityOf(name), u"tamvor") << std::string(name, name + 3);
  EXPECT_EQ(GetPortCommunity(nullptr, nullptr), u"tamvor");
}

TEST(PortCommunity, TheDefaultIsASetting) {
  addPort(u"IP_empty", u"");
  addPrinter(u"Empty", u"IP_empty");
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDefaultCommunityKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  const char16_t value[] = u"site-default";
  // sizeof counts the terminating zero as well: 13 characters of 2 bytes, 26 in all.
  ASSERT_EQ(RegSetValueExW(key, kDefaultCommunityValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(GetDefaultCommunity(), u"site-default");
  EXPECT_EQ(communityOf(u"Empty"), u"site-default");
}

TEST(PortCommunity, ChannelNamesOfLocalAndServerPrinters) {
  // The server name and a backslash go in front of the comma; for a local printer the channel name
  // begins with the comma itself.
  EXPECT_EQ(XcvPortHandle(u"IP_10.0.0.5", u"").channelName(), u",XcvPort IP_10.0.0.5");
  EXPECT_EQ(XcvPortHandle(u"IP_10.0.0.5", u"\\\\srv").channelName(), u"\\\\srv\\,XcvPort IP_10.0.0.5");
  // A printer on a server reaches its port through the server's channel.
  addPort(u"IP_10.0.0.5", u"remote");
  addPrinter(u"Shared", u"IP_10.0.0.5", u"\\\\srv");
  EXPECT_EQ(communityOf(u"\\\\srv\\Shared"), u"remote");

  XcvPortHandle missing(u"IP_1.1.1.1", u"");
  EXPECT_THROW(missing.open(), std::runtime_error);
  EXPECT_FALSE(missing.isOpen());
  // On a channel that could not be opened the answer is empty, not the default; the default is put
  // in by GetPortCommunity.
  EXPECT_EQ(missing.getCommunity(), u"");
}

}  // namespace
