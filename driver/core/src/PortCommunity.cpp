/*
 * Finds the SNMP community for a printer's port. GetPortCommunity takes the port and server names
 * from the spooler, and XcvPortHandle asks the port monitor for that port's configuration. Failure
 * or an empty answer on that path leads to GetDefaultCommunity, which reads the registry and falls
 * back to a built-in text. XcvPortHandle must be opened before its configuration is read, and it
 * closes its handle on destruction.
 */
#include "PortCommunity.h"

#include <cstring>
#include <stdexcept>

#include "MakeShared.h"
#include "PrinterHandle.h"
#include "WinSpool.h"

namespace {
const HANDLE kClosed = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
constexpr const char16_t* kBuiltInCommunity = u"tamvor";
}  // namespace

const char16_t* const kDefaultCommunityKey = u"SOFTWARE\\TESKA\\PrinterDriver";
const char16_t* const kDefaultCommunityValue = u"DefaultCommunity";

std::u16string GetDefaultCommunity() {
  HKEY key = nullptr;
  std::u16string community;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDefaultCommunityKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    WCHAR buffer[MAX_SNMP_COMMUNITY_STR_LEN + 1] = {};
    // The size is in bytes and leaves out the last unit, which stays zero, because a registry
    // string may be stored without a terminator. A value too long for this fails the query and the
    // built-in text is used.
    DWORD type = 0, size = sizeof(buffer) - sizeof(WCHAR);
    if (RegQueryValueExW(key, kDefaultCommunityValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
      community = buffer;
    RegCloseKey(key);
  }
  return community.empty() ? std::u16string(kBuiltInCommunity) : community;
}

XcvPortHandle::XcvPortHandle(std::u16string portName, std::u16string serverName)
    : handle_(kClosed), portName_(std::move(portName)), serverName_(std::move(serverName)) {}

XcvPortHandle::~XcvPortHandle() { close(); }

bool XcvPortHandle::isOpen() const { return handle_ != kClosed; }

// Server "\\srv" and port "P1" give "\\srv\,XcvPort P1"; without a server the name is ",XcvPort
// P1".
std::u16string XcvPortHandle::channelName() const {
  std::u16string name = u",XcvPort " + portName_;
  return serverName_.empty() ? name : serverName_ + u"\\" + name;
}

void XcvPortHandle::open() {
  if (handle_ != kClosed) return;
  std::u16string name = channelName();
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, READ_CONTROL};
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, &defaults)) {
    (void)GetLastError();  // fetched, not reported
    throw std::runtime_error("Error in OpenPrinter.");
  }
  // Stored only after success, so a failed open leaves the object closed and a later open tries
  // again.
  handle_ = h;
}

// Needs an open handle. The call's own result and the status from the port monitor are separate,
// and both must report success.
std::vector<uint8_t> XcvPortHandle::getConfigInfo() {
  std::vector<uint8_t> out(sizeof(PORT_DATA_1), 0);
  CONFIG_INFO_DATA_1 in{};
  in.dwVersion = 1;
  DWORD needed = 0, status = 0;
  if (!XcvDataW(handle_, u"GetConfigInfo", reinterpret_cast<BYTE*>(&in), sizeof(in), out.data(),
                static_cast<DWORD>(out.size()), &needed, &status) ||
      status != ERROR_SUCCESS) {
    (void)GetLastError();
    throw std::runtime_error("Error in XcvData(GetConfigInfo).");
  }
  return out;
}

std::u16string XcvPortHandle::getCommunity() {
  try {
    open();
    std::vector<uint8_t> record = getConfigInfo();
    WCHAR field[MAX_SNMP_COMMUNITY_STR_LEN];
    std::memcpy(field, record.data() + offsetof(PORT_DATA_1, sztSNMPCommunity), sizeof field);
    // The search is bounded by the field size because a full field need not hold a zero.
    size_t length = 0;
    while (length < MAX_SNMP_COMMUNITY_STR_LEN && field[length]) ++length;
    close();
    return std::u16string(field, length);
  } catch (const std::exception&) {
    // After an exception the handle may still be open here; the caller's close or the destructor
    // releases it.
    return std::u16string();
  }
}

void XcvPortHandle::close() {
  if (handle_ != kClosed) {
    ClosePrinter(handle_);
    handle_ = kClosed;
  }
}

std::u16string GetPortCommunity(PrinterHandle* printer, CriticalSection* lock) {
  try {
    std::unique_ptr<WinSpool> spool = WinSpool::create(printer, lock);
    if (!spool) ThrowBadAllocation("Bad Allocation : WinSpoolWrapper.");
    std::vector<uint8_t> block;
    if (!spool->getPrinterInfo2(block) || block.size() < sizeof(PRINTER_INFO_2W)) return GetDefaultCommunity();
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
    // The names point into block, so they are copied into strings.
    std::u16string port = info->pPortName ? info->pPortName : u"";
    std::u16string server = info->pServerName ? info->pServerName : u"";
    if (port.empty()) return GetDefaultCommunity();
    XcvPortHandle xcv(port, server);
    std::u16string community = xcv.getCommunity();
    xcv.close();
    return community.empty() ? GetDefaultCommunity() : community;
  } catch (...) {
    return GetDefaultCommunity();
  }
}
