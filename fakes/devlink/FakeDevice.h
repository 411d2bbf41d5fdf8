// The printer the fake device-communication libraries answer for. Tests and
// the demo describe it in a text file of "key=value" lines, named by
// TESNAV_FAKE_DEVICE or else "fake-device.txt" in the stand-in root; it is
// read afresh at every call, so a test can change the device between calls.
// Without the file the printer's address is still known (from its port) but
// no device, port or SNMP agent answers.
//
// Device:  model, sysobjectid, makerobject (empty: the private object does
//          not answer), interpreters (a|b), colorants, colour (device-link
//          colour value, default colorants), mediaunit, mediafeed,
//          mediacross, memory (bytes), options, options128, languages,
//          localoptions (comma lists), entries (name:mark|...), plugins
//          (name:byte|...), securityprint (bytes, comma list), function.state
//          (the function record's state, 1 = not available),
//          tray=name|first|second|bits|codebytes|flags|traycode|papercode|mediacode
//          mediatype=bits|mibenum|name|base|codebytes|custombytes|optioncode|basecode|number
//          (codebytes: "position:value,..."; name: \xHH escapes).
// Faults:  address (absent: the host address of the printer's port in the
//          spooler; empty or neither: unknown, 50), address.error,
//          community (the only community accepted; empty: any), open.error,
//          cb.open.error (the device open of tesnavcb only),
//          connect (DLDevConnectInfo's return), info.error, funcinfo.error
//          (DLDevGetFuncInfo only), mediatypes.error,
//          mib.load (0: no MIB module), snmp.error (1: every get fails),
//          port (port state, default 3), port.error, request.error,
//          text.error (last errors of the port calls), value.error (id list).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tesnav/Root.h"

namespace fakedevice {

struct Description {
  bool present = false;  // without a description no device answers
  std::map<std::string, std::string> values;
  std::vector<std::string> trays;
  std::vector<std::string> mediaTypes;

  bool has(const std::string& key) const { return values.count(key) != 0; }
  std::string text(const std::string& key, const std::string& fallback = {}) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  uint32_t number(const std::string& key, uint32_t fallback = 0) const {
    auto it = values.find(key);
    return it == values.end() || it->second.empty()
               ? fallback
               : static_cast<uint32_t>(std::strtoll(it->second.c_str(), nullptr, 0));
  }
};

inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t at = 0;
  for (;;) {
    size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return parts;
}

inline std::vector<uint32_t> numbers(const std::string& text) {
  std::vector<uint32_t> out;
  for (const std::string& part : split(text, ','))
    out.push_back(static_cast<uint32_t>(std::strtoll(part.c_str(), nullptr, 0)));
  return out;
}

// "\xHH" escapes give any byte.
inline std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x') {
      out.push_back(static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// "position:value,..." into a 256-byte block.
inline std::vector<uint8_t> codeBytes(const std::string& text) {
  std::vector<uint8_t> bytes(256, 0);
  for (const std::string& pair : split(text, ',')) {
    auto colon = pair.find(':');
    if (colon == std::string::npos) continue;
    size_t position = std::strtoul(pair.substr(0, colon).c_str(), nullptr, 0);
    if (position < bytes.size())
      bytes[position] = static_cast<uint8_t>(std::strtoul(pair.substr(colon + 1).c_str(), nullptr, 0));
  }
  return bytes;
}

inline std::string path() {
  const char* named = std::getenv("TESNAV_FAKE_DEVICE");
  if (named && *named) return named;
  return tesnav::rootFolder() + "/fake-device.txt";
}

inline Description load() {
  Description d;
  std::ifstream in(path());
  d.present = static_cast<bool>(in);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "tray")
      d.trays.push_back(value);
    else if (key == "mediatype")
      d.mediaTypes.push_back(value);
    else
      d.values[key] = value;
  }
  return d;
}

// The field of a '|' record, "" past its end.
inline std::string field(const std::vector<std::string>& fields, size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}
inline uint32_t fieldNumber(const std::vector<std::string>& fields, size_t index) {
  std::string f = field(fields, index);
  return f.empty() ? 0 : static_cast<uint32_t>(std::strtoll(f.c_str(), nullptr, 0));
}

// Device-link information codes the tests name.
constexpr uint32_t kNotSupported = 50;

}  // namespace fakedevice
