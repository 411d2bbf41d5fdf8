/*
 * Loads the two device libraries at run time and wraps their C entry points in methods that turn
 * the differing result conventions into LinkStatus or bool. DeviceLinkBinding holds the calls
 * common to both libraries, DevLinkApiDll opens a device plainly, and CommDll adds opening with a
 * community, media type lists, MIB requests and the port API. create() works out the library path,
 * binds the entry points and returns null if one is absent; an open call must follow before
 * device, MIB or port data can be read. The handles device_, mib_ and port_ belong to the wrapper
 * object and are null while closed, whereas loaded libraries and looked-up addresses are shared
 * across the process.
 */
#include "DeviceLinkDll.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "DllFile.h"
#include "PsdLoader.h"
#include "StringUtil.h"

namespace capsdb::device {
namespace {

// These five values are Win32 error codes. connectStatus and infoStatus sort the first four into
// busy or failed, and openWith singles out the fifth.
constexpr uint32_t kServiceTimeout = 1053;
constexpr uint32_t kCancelled = 1223;
constexpr uint32_t kInvalidAccess = 12;
constexpr uint32_t kRetry = 1237;
constexpr uint32_t kNotSupported = 50;
// The size announced to DLGetWinPrnAddr. Buffers are either one byte longer and zero-filled, or
// have their last byte overwritten with zero, so an address that fills all 1024 bytes still ends.
constexpr uint32_t kAddressSize = 1024;
constexpr uint32_t kSnmpGet = 160;  // GetRequest PDU

// The type of out decides the cast. Returning false for a null address lets callers chain the
// lookups with && and stop at the first missing entry point.
template <typename Function>
bool bindOne(const DeviceLinkBinding*, void* address, Function& out) {
  out = reinterpret_cast<Function>(address);
  return out != nullptr;
}

bool contains(const uint32_t* codes, size_t count, uint32_t code) {
  for (size_t i = 0; i < count; ++i)
    if (codes[i] == code) return true;
  return false;
}

// Keeps the trailing separator, so a file name can be appended directly. A path without a
// separator gives an empty folder, which ends as an empty library path that bind() refuses.
std::u16string folderOf(const std::u16string& path) {
  size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

std::u16string modulePathOr(const std::u16string& modulePath) {
  return modulePath.empty() ? capsdb::ownModulePath() : modulePath;
}

}  // namespace

// A device library stays loaded until the process ends once it has loaded
// (DllFile::createKept), so its entry points stay where they were found:
// each path is loaded once and each entry point looked up once for the
// process, however many databases and device queries bind it. A path that
// does not load is tried again at the next bind.
class KeptDeviceLibrary {
 public:
  static const KeptDeviceLibrary* load(const std::u16string& path) {
    // What is known of them goes with this module's statics; the libraries
    // themselves stay.
    static Libraries libraries;
    // Held during the load as well, so two threads asking for the same path cannot both load it.
    std::lock_guard<std::mutex> hold(libraries.lock);
    auto found = libraries.byPath.find(path);
    // Entries are never removed, so the raw pointer given out stays good until this module's
    // statics are destroyed. Paths are compared as text: two spellings of one file make two
    // entries.
    if (found != libraries.byPath.end()) return found->second.get();
    std::unique_ptr<DllFile> file = DllFile::createKept(path);
    if (!file) return nullptr;
    // The entry is made only after the load succeeded, which is what allows a failed path to be
    // tried again.
    auto& kept = libraries.byPath[path];
    kept.reset(new KeptDeviceLibrary(std::move(file)));
    return kept.get();
  }

  void* symbol(const char* name) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = symbols_.find(name);
    if (found != symbols_.end()) return found->second;
    void* address = file_->symbol(name);
    // A null address is remembered too, so a missing entry point is not searched for again.
    symbols_.emplace(name, address);
    return address;
  }

 private:
  struct Libraries {
    std::mutex lock;
    std::unordered_map<std::u16string, std::unique_ptr<KeptDeviceLibrary>> byPath;
  };
  explicit KeptDeviceLibrary(std::unique_ptr<DllFile> file) : file_(std::move(file)) {}

  std::unique_ptr<DllFile> file_;
  mutable std::mutex lock_;
  mutable std::unordered_map<std::string, void*> symbols_;
};

// Only 1053 and 1223 count as busy here. Codes 12 and 1237 are failures, although infoStatus
// treats them as busy.
LinkStatus connectStatus(uint32_t result) {
  if (result == 0) return kLinkDone;
  return result == kServiceTimeout || result == kCancelled ? kLinkBusy : kLinkFailed;
}

LinkStatus infoStatus(uint32_t result) {
  static const uint32_t busy[] = {kInvalidAccess, kServiceTimeout, kCancelled, kRetry};
  if (result == 0) return kLinkDone;
  return contains(busy, 4, result) ? kLinkBusy : kLinkFailed;
}

// Swaps the last six characters, two letters plus a dot and a three-letter extension, for the
// given code and extension. With "cb" and "dll", "C:\drv\abcdui.dll" becomes "C:\drv\abcdcb.dll".
// Paths shorter than six characters give an empty result.
std::u16string companionModulePath(const std::u16string& modulePath, const std::u16string& code,
                                   const std::u16string& extension) {
  if (code.empty() || extension.empty() || modulePath.size() < 6) return std::u16string();
  return modulePath.substr(0, modulePath.size() - 6) + code + u"." + extension;
}

std::u16string deviceLinkLibraryPath(const std::u16string& modulePath) {
  std::u16string folder = folderOf(modulePath);
  return folder.empty() ? std::u16string() : folder + u"DevLinkApi64.dll";
}

// --- shared device calls ----------------------------------------------------------

DeviceLinkBinding::~DeviceLinkBinding() { unload(); }

void* DeviceLinkBinding::symbol(const char* name) const { return library_ ? library_->symbol(name) : nullptr; }

// On failure some pointers may already be set, so the object is not usable; both create functions
// discard it.
bool DeviceLinkBinding::bind(const std::u16string& path) {
  if (path.empty()) return false;
  library_ = KeptDeviceLibrary::load(path);
  if (!library_) return false;
  return bindOne(this, symbol("DLGetWinPrnAddr"), bound_.getWinPrnAddr) &&
         bindOne(this, symbol("DLDevOpen"), bound_.devOpen) && bindOne(this, symbol("DLDevClose"), bound_.devClose) &&
         bindOne(this, symbol("DLDevConnectInfo"), bound_.connectInfo) &&
         bindOne(this, symbol("DLDevGetCategory"), bound_.getCategory) &&
         bindOne(this, symbol("DLDevGetInfo"), bound_.getInfo) &&
         bindOne(this, symbol("DLDevFreeInfo"), bound_.freeInfo) &&
         bindOne(this, symbol("DLDevGetFuncInfo"), bound_.getFuncInfo) &&
         bindOne(this, symbol("DLDevFreeFuncInfo"), bound_.freeFuncInfo) &&
         bindOne(this, symbol("DLDevGetFuncCategory"), bound_.getFuncCategory);
}

// Forgets the addresses but closes nothing. The derived destructors must therefore call close()
// themselves, because bound_.devClose is gone by the time the base destructor has run this.
void DeviceLinkBinding::unload() {
  bound_ = Bound{};
  library_ = nullptr;
}

LinkStatus DeviceLinkBinding::getCategory(uint32_t a, uint32_t* category) {
  if (!device_ || !bound_.getCategory) return kLinkFailed;
  return connectStatus(bound_.getCategory(device_, a, 0, category));
}

// What the library hands out through info goes back through freeInfo, while getFuncInfo results go
// back through freeFuncInfo, which calls a different entry point.
LinkStatus DeviceLinkBinding::getInfo(uint32_t category, uint32_t b, uint32_t level, uint32_t d, void** info) {
  if (!device_ || !bound_.getInfo) return kLinkFailed;
  return infoStatus(bound_.getInfo(device_, category, b, level, d, 0, info));
}

void DeviceLinkBinding::freeInfo(void* info, uint32_t level) {
  if (bound_.freeInfo && info) bound_.freeInfo(info, level, 0);
}

LinkStatus DeviceLinkBinding::getFuncCategory(uint32_t a, uint32_t* category) {
  if (!device_ || !bound_.getFuncCategory) return kLinkFailed;
  return connectStatus(bound_.getFuncCategory(device_, 1, a, 0, category));
}

LinkStatus DeviceLinkBinding::getFuncInfo(uint32_t category, uint32_t b, uint32_t level, uint32_t d, void** info) {
  if (!device_ || !bound_.getFuncInfo) return kLinkFailed;
  return infoStatus(bound_.getFuncInfo(device_, 1, category, b, level, d, 0, info));
}

void DeviceLinkBinding::freeFuncInfo(void* info, uint32_t level) {
  if (bound_.freeFuncInfo && info) bound_.freeFuncInfo(1, info, level, 0);
}

// Clearing the handle makes a second call harmless, so openWith and the destructors can call this
// whether or not a device is open.
void DeviceLinkBinding::close() {
  if (device_ && bound_.devClose) bound_.devClose(device_, 0);
  device_ = nullptr;
}

// Needs no open device. Every lookup error is reported as kLinkNoAddress, whereas openWith does so
// only for code 50. address is unchanged on failure.
LinkStatus DeviceLinkBinding::getAddress(const std::string& printer, std::string& address) {
  if (!bound_.getWinPrnAddr) return kLinkFailed;
  std::vector<char> buffer(kAddressSize + 1, 0);
  if (bound_.getWinPrnAddr(printer.c_str(), 0, kAddressSize, buffer.data(), 0) != 0) return kLinkNoAddress;
  address.assign(buffer.data());
  return kLinkDone;
}

// Resolves the printer name to an address, opens that address and then checks the connection. A
// device opened earlier is closed first, so it is gone even if the new open fails.
LinkStatus DeviceLinkBinding::openWith(const std::string& printer, const std::string* community) {
  if (!bound_.getWinPrnAddr) return kLinkFailed;
  close();
  std::vector<char> address(kAddressSize, 0);
  uint32_t r = bound_.getWinPrnAddr(printer.c_str(), 0, kAddressSize, address.data(), 0);
  if (r != 0) return r == kNotSupported ? kLinkNoAddress : kLinkFailed;
  address.back() = 0;
  void* device = nullptr;
  // devOpenEx is bound only by CommDll, so a community may be passed only from there;
  // DevLinkApiDll passes null and takes the plain open.
  r = community ? bound_.devOpenEx(address.data(), 0xFFFFFFFFu, 0, &device, 1, community->c_str())
                : bound_.devOpen(address.data(), 0xFFFFFFFFu, 0, &device);
  if (r != 0) return kLinkFailed;
  // Stored before the connection check, so the handle is owned even when the check reports busy or
  // failed. With result 1053 the caller gets kLinkBusy while device_ stays set until close().
  device_ = device;
  uint32_t value = 0;
  return connectStatus(bound_.connectInfo(device_, 0, 0, &value));
}

// --- DevLinkApi64 ------------------------------------------------------------------

std::unique_ptr<DevLinkApiDll> DevLinkApiDll::create(const std::u16string& modulePath) {
  std::unique_ptr<DevLinkApiDll> dll(new DevLinkApiDll);
  if (!dll->bind(deviceLinkLibraryPath(modulePathOr(modulePath)))) return nullptr;
  return dll;
}

DevLinkApiDll::~DevLinkApiDll() { close(); }

LinkStatus DevLinkApiDll::open(const std::string& printer) { return openWith(printer, nullptr); }

// --- tesnavcb ----------------------------------------------------------------------

std::unique_ptr<CommDll> CommDll::create(const std::u16string& modulePath) {
  std::unique_ptr<CommDll> dll(new CommDll);
  if (!dll->bind(companionModulePath(modulePathOr(modulePath), u"cb", u"dll"))) return nullptr;
  CommDll& d = *dll;
  // devOpenEx goes into the shared bound_ because openWith, in the base class, calls it. The MIB
  // and port pointers are called later without a null check, so all of them must be found here.
  bool bound = bindOne(&d, d.symbol("DLDevOpenEx"), d.bound_.devOpenEx) &&
               bindOne(&d, d.symbol("DLDevGetMediaTypeList"), d.getMediaTypeList_) &&
               bindOne(&d, d.symbol("DLDevFreeMediaTypeList"), d.freeMediaTypeList_) &&
               bindOne(&d, d.symbol("MIBEndCommunication"), d.mibEnd_) &&
               bindOne(&d, d.symbol("MIBSetupCommunication"), d.mibSetup_) &&
               bindOne(&d, d.symbol("MIBRequestValue"), d.mibRequestValue_) &&
               bindOne(&d, d.symbol("MIBRequestdwValue"), d.mibRequestDword_) &&
               bindOne(&d, d.symbol("MIBLoadModule"), d.mibLoad_) &&
               bindOne(&d, d.symbol("MIBUnloadModule"), d.mibUnload_) &&
               bindOne(&d, d.symbol("GetValueNum"), d.valueNum_) &&
               bindOne(&d, d.symbol("MIBRequestValueEX"), d.mibRequestValueEx_) &&
               bindOne(&d, d.symbol("MIBRequestdwValueEX"), d.mibRequestDwordEx_) &&
               bindOne(&d, d.symbol("TeskaInitializeBidiApiV2W"), d.initBidi_) &&
               bindOne(&d, d.symbol("TeskaOpenPort2ExW"), d.openPort_);
  if (!bound) return nullptr;
  return dll;
}

// All three handles are closed here, while the entry points are still bound; the base destructor
// clears them afterwards.
CommDll::~CommDll() {
  closePort();
  closeMib();
  close();
}

// Any error counts as failed, never as busy. The list is released with freeMediaTypeList.
LinkStatus CommDll::getMediaTypeList(DL_MediaTypeList** list) {
  if (!device_ || !getMediaTypeList_) return kLinkFailed;
  return getMediaTypeList_(device_, 0, 0, 0, list) == 0 ? kLinkDone : kLinkFailed;
}

void CommDll::freeMediaTypeList(DL_MediaTypeList* list) {
  if (freeMediaTypeList_ && list) freeMediaTypeList_(list, 0);
}

// The MIB calls report success as 1, unlike the device calls, where 0 means success. Without an
// open MIB session these wrappers return false.
bool CommDll::mibEnd() { return mib_ && mibEnd_(mib_) == 1; }

// Uses the address openMib stored, so openMib has to come first. The library takes the community
// before the OID, the reverse of this method's own order.
bool CommDll::mibSetup(const std::string& oid, const std::string& community) {
  return mib_ && mibSetup_(mib_, address_.c_str(), community.c_str(), oid.c_str(), 0, 0) == 1;
}

bool CommDll::mibRequestValue(char* buffer, uint32_t size) {
  return mib_ && mibRequestValue_(mib_, kSnmpGet, buffer, size, 0) == 1;
}

bool CommDll::mibRequestDwordValue(uint32_t* value) { return mib_ && mibRequestDword_(mib_, kSnmpGet, value, 0) == 1; }

// Zero can mean either that there are no values or that no MIB session is open.
uint32_t CommDll::mibValueCount(uint32_t a, uint32_t b) { return mib_ ? valueNum_(mib_, a, b) : 0; }

bool CommDll::mibRequestValueEx(char** buffers, uint32_t size, uint32_t count) {
  return mib_ && mibRequestValueEx_(mib_, buffers, size, count) == 1;
}

bool CommDll::mibRequestDwordValueEx(uint32_t* values, uint32_t a, uint32_t count) {
  return mib_ && mibRequestDwordEx_(mib_, values, a, count) == 1;
}

LinkStatus CommDll::openEx(const std::string& printer, const std::string& community) {
  return openWith(printer, &community);
}

// The address is looked up before the old session is closed, so a failed lookup leaves the earlier
// session and its address in place.
LinkStatus CommDll::openMib(const std::string& printer) {
  std::vector<char> address(kAddressSize + 1, 0);
  if (bound_.getWinPrnAddr(printer.c_str(), 0, kAddressSize, address.data(), 0) != 0) return kLinkNoAddress;
  address_.assign(address.data());
  closeMib();
  void* mib = nullptr;
  // Here 0 means failure, and a null handle is refused even if the call claims success.
  if (mibLoad_(&mib) == 0 || !mib) return kLinkFailed;
  mib_ = mib;
  return kLinkDone;
}

void CommDll::closeMib() {
  if (mib_) mibUnload_(mib_);
  mib_ = nullptr;
}

// Returns 0 for a usable port, 1 for a port that opened in another state and 2 when it did not
// open. portState is written only with 0: library states 2 and 5 give 1, and state 3 gives 0.
// After a return of 1 the port stays open until closePort or the destructor.
uint32_t CommDll::openPort(const std::string& printer, const std::string& community, uint32_t* portState) {
  closePort();
  // Fills the table of port functions that closing, requesting and reading go through, so it must
  // run before any of them.
  initBidi_(&bidi_);
  std::u16string name = AnsiToWide(printer), wideCommunity = AnsiToWide(community);
  BIDI_PORT port = nullptr;
  uint32_t state = 0;
  if (openPort_(name.c_str(), &port, &state, 1, wideCommunity.c_str()) != 1) {
    // A failed open can still hand back a port. It is closed here because port_ does not hold it
    // yet and closePort would miss it.
    if (port && bidi_.closePort) bidi_.closePort(port);
    return 2;
  }
  port_ = port;
  if (state == 2 || state == 5) {
    if (portState) *portState = 1;
    return 0;
  }
  if (state == 3) {
    if (portState) *portState = 0;
    return 0;
  }
  return 1;
}

void CommDll::closePort() {
  if (port_ && bidi_.closePort) bidi_.closePort(port_);
  port_ = nullptr;
}

// Nonzero means success. After a failure the library's last error decides: 55, for example, gives
// kLinkBusy, and a code outside the list gives kLinkFailed, as does a library without lastError.
LinkStatus CommDll::requestData(BIDI_DATA* data, uint32_t mask) {
  static const uint32_t busy[] = {10, 14, 55, 56, 57, 101, 102};
  if (!port_ || !bidi_.requestData) return kLinkFailed;
  uint32_t value = 0;
  if (bidi_.requestData(port_, data, mask, &value) != 0) return kLinkDone;
  uint32_t error = bidi_.lastError ? bidi_.lastError() : 0;
  return contains(busy, 7, error) ? kLinkBusy : kLinkFailed;
}

// Asks twice: first without a buffer to learn the size, then with a buffer of that size. A size of
// zero is a success with empty raw and count 0, so callers must test for emptiness as well as the
// status. A count of -1 means failure in both calls.
LinkStatus CommDll::readRaw(BIDI_DATA data, uint32_t id, std::vector<uint8_t>& raw, int32_t& count) {
  raw.clear();
  count = 0;
  if (!bidi_.readValue) return kLinkFailed;
  uint32_t needed = 0;
  if (bidi_.readValue(data, id, nullptr, 0, &needed) == -1) return kLinkFailed;
  if (needed == 0) return kLinkDone;
  raw.assign(needed, 0);
  uint32_t again = 0;
  count = bidi_.readValue(data, id, raw.data(), needed, &again);
  if (count == -1) {
    raw.clear();
    count = 0;
    return kLinkFailed;
  }
  return kLinkDone;
}

// out keeps its old content when the read fails or the value is empty, even though an empty value
// still returns kLinkDone.
LinkStatus CommDll::readBytes(BIDI_DATA data, uint32_t id, std::vector<uint8_t>& out) {
  std::vector<uint8_t> raw;
  int32_t count = 0;
  LinkStatus s = readRaw(data, id, raw, count);
  if (s == kLinkDone && !raw.empty()) out = std::move(raw);
  return s;
}

LinkStatus CommDll::readInts(BIDI_DATA data, uint32_t id, std::vector<int32_t>& out) {
  std::vector<uint8_t> raw;
  int32_t count = 0;
  LinkStatus s = readRaw(data, id, raw, count);
  // Never more integers than the buffer holds, whatever the count says.
  const size_t n = std::min(static_cast<size_t>(count < 0 ? 0 : count), raw.size() / 4);
  // For a 10-byte buffer and a reported count of 5, n is min(5, 10 / 4) = 2, and the last two
  // bytes are ignored. Values are appended to what out already holds.
  for (size_t i = 0; i < n; ++i) {
    int32_t v;
    std::memcpy(&v, raw.data() + 4 * i, 4);
    out.push_back(v);
  }
  return s;
}

LinkStatus CommDll::readStrings(BIDI_DATA data, uint32_t id, std::vector<std::string>& out) {
  std::vector<uint8_t> raw;
  int32_t count = 0;
  LinkStatus s = readRaw(data, id, raw, count);
  // Texts end at each zero byte, the list at a double zero or at the end of
  // the buffer; a final text without its zero is kept.
  std::string current;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != 0) {
      current.push_back(static_cast<char>(raw[i]));
      continue;
    }
    // Only a zero in the very first byte can add an empty text here, since any later pair of zeros
    // ends the list. The bytes A, 0, B, 0, 0 give "A" and "B".
    out.push_back(current);
    current.clear();
    if (i + 1 < raw.size() && raw[i + 1] == 0) return s;
  }
  if (!current.empty()) out.push_back(current);
  return s;
}

LinkStatus CommDll::readString(BIDI_DATA data, uint32_t id, std::string& out) {
  std::vector<uint8_t> raw;
  int32_t count = 0;
  LinkStatus s = readRaw(data, id, raw, count);
  if (s == kLinkDone && !raw.empty()) {
    size_t n = 0;
    while (n < raw.size() && raw[n]) ++n;
    // Takes the text up to the first zero byte, or the whole buffer if it has none.
    out.assign(reinterpret_cast<const char*>(raw.data()), n);
  }
  return s;
}

LinkStatus CommDll::readDeviceText(std::string& out) {
  // A shorter list than in requestData: errors 10, 101 and 102 count as failures here.
  static const uint32_t busy[] = {14, 55, 56, 57};
  if (!port_ || !bidi_.readDeviceText) return kLinkFailed;
  char16_t buffer[256] = {};
  if (bidi_.readDeviceText(port_, 0, buffer, 256) == 0) {
    uint32_t error = bidi_.lastError ? bidi_.lastError() : 0;
    return contains(busy, 4, error) ? kLinkBusy : kLinkFailed;
  }
  // Forces an end to the text in case the library filled the whole buffer, so at most 255
  // characters are converted.
  buffer[255] = 0;
  out = WideToAnsi(std::u16string(buffer));
  return kLinkDone;
}

}  // namespace capsdb::device
