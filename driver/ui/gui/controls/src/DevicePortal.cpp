/*
 * Opens the device's own web page when notified. onNotify takes the address from the model, urlFor
 * checks its form and builds the URL, and ShellExecuteW hands that to the program registered for
 * it. An address that is no host name, IPv4 or IPv6 address with a fitting port gives no URL, and
 * then nothing is opened.
 */
#include "DevicePortal.h"

#include <algorithm>

#include "DataModel.h"
#include "ItemRecord.h"

namespace {

// The items that may hold the printer's address, in the order asked.
const char16_t* const kAddressItems[] = {u"dptportname", u"wimportname"};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isHex(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isPort(const std::u16string& text) {
  // The limit of five digits also keeps value from overflowing. "0" and "65536" are refused,
  // "00080" passes as 80.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (char16_t c : text) {
    if (!isDigit(c)) return false;
    value = value * 10 + static_cast<uint32_t>(c - u'0');
  }
  return value >= 1 && value <= 65535;
}

// Labels of letters, digits and hyphens (not at either end), joined by dots;
// a dotted IPv4 address is such a name too.
bool isHostName(const std::u16string& text) {
  if (text.empty() || text.size() > 253) return false;
  size_t start = 0;
  // The <= gives a name that ends in a dot one more, empty label, which is refused: in "host."
  // start becomes 5, equal to the size.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(u'.', start), text.size());
    const std::u16string label = text.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') return false;
    for (char16_t c : label)
      if (!isLetter(c) && !isDigit(c) && c != u'-') return false;
    start = end + 1;
  }
  return true;
}

// Hexadecimal groups and colons (at least two), a dotted IPv4 tail allowed.
bool isIpv6(const std::u16string& text) {
  size_t colons = 0;
  for (char16_t c : text) {
    if (c == u':')
      ++colons;
    else if (!isHex(c) && c != u'.')
      return false;
  }
  // At least two colons are needed, so "host:80" can never pass as an address, while "fe80::1"
  // does.
  return colons >= 2 && colons <= 7 && text.find(u":::") == std::u16string::npos;
}

}  // namespace

std::shared_ptr<DevicePortal> DevicePortal::create(const std::u16string& name, std::shared_ptr<DataModel> model) {
  return createCoordinator<DevicePortal>(name, std::move(model));
}

std::optional<std::u16string> DevicePortal::urlFor(const std::u16string& address) {
  const std::u16string scheme = u"http://";
  // An empty address gives the bare scheme and not nullopt.
  if (address.empty()) return scheme;
  if (address.front() == u'[') {
    const size_t close = address.find(u']');
    if (close == std::u16string::npos || !isIpv6(address.substr(1, close - 1))) return std::nullopt;
    const std::u16string rest = address.substr(close + 1);
    // Only a port may follow the bracket: "[fe80::1]:80" passes, "[fe80::1]80" does not.
    if (!rest.empty() && (rest.front() != u':' || !isPort(rest.substr(1)))) return std::nullopt;
    return scheme + address;
  }
  const size_t colon = address.find(u':');
  if (colon != std::u16string::npos && address.find(u':', colon + 1) != std::u16string::npos) {
    if (!isIpv6(address)) return std::nullopt;
    return scheme + u"[" + address + u"]";
  }
  const std::u16string host = address.substr(0, colon);
  if (!isHostName(host)) return std::nullopt;
  if (colon != std::u16string::npos && !isPort(address.substr(colon + 1))) return std::nullopt;
  return scheme + address;
}

void DevicePortal::onNotify(int32_t, void*) {
  try {
    if (!model()) return;
    // The first item that exists is used even if its value turns out unfit; the second name is not
    // tried then.
    ItemRecord item;
    for (const char16_t* name : kAddressItems)
      if ((item = model()->getItem(name))) break;
    if (!item) return;
    const std::optional<std::u16string> url = urlFor(recordText(item->currentValue));
    if (!url) return;
    ShellExecuteW(nullptr, u"open", url->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  } catch (...) {
  }
}
