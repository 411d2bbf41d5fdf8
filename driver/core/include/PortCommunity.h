// The SNMP community of a printer's port, read from the standard TCP/IP port
// monitor ("GetConfigInfo" on the port's transceive channel). When the port has
// none, or anything on the way fails, the default community is used, so the
// answer is never empty.
//
// The default community is a setting, not a constant: the REG_SZ value
// "DefaultCommunity" under HKEY_LOCAL_MACHINE\SOFTWARE\TESKA\PrinterDriver,
// "tamvor" when that value is missing or empty.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "winspool.h"

class CriticalSection;
class PrinterHandle;

// Key and value of the default-community setting.
extern const char16_t* const kDefaultCommunityKey;
extern const char16_t* const kDefaultCommunityValue;
// The configured default community; "tamvor" when none is configured.
std::u16string GetDefaultCommunity();

std::u16string GetPortCommunity(PrinterHandle* printer, CriticalSection* lock);

// The transceive channel of one port; closed (-1) until opened, closed again
// by close() or the destructor.
class XcvPortHandle {
 public:
  XcvPortHandle(std::u16string portName, std::u16string serverName);
  ~XcvPortHandle();
  XcvPortHandle(const XcvPortHandle&) = delete;
  XcvPortHandle& operator=(const XcvPortHandle&) = delete;

  // ",XcvPort <port>", with "<server>\" before it for a printer on a server.
  std::u16string channelName() const;
  // Raises std::runtime_error("Error in OpenPrinter.") when the spooler refuses.
  void open();
  // The 964-byte port record; raises std::runtime_error("Error in XcvData(GetConfigInfo).").
  std::vector<uint8_t> getConfigInfo();
  // sztSNMPCommunity of the port record, never read past its 33 characters; empty on failure.
  std::u16string getCommunity();
  void close();
  bool isOpen() const;

 private:
  HANDLE handle_;
  std::u16string portName_;
  std::u16string serverName_;
};
