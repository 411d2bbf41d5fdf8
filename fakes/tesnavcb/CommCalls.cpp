// The SNMP calls and the maker's bidirectional port API of the fake
// communication library, answering from the fake device description.
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>

#include "DeviceLinkRecords.h"
#include "FakeControl.h"
#include "FakeDevice.h"
#include "windows.h"

namespace {

using fakedevice::Description;

// Answers two sets of calls from a device description that is loaded afresh wherever it is needed,
// so a script change takes effect on the next call. The SNMP exports share a Mib handle: setup
// stores one object id in it, and the later reads pick their answer by that id. The port calls
// reach their caller as a table of function pointers and work on a Port: open it, request data to
// get a handle, read values by id through that handle, then close. Failing SNMP calls just answer
// 0, while opening, requesting and reading device text also leave a code in t_lastError.
const char* kFake = "tesnavcb";

// The state behind an SNMP handle. The id is empty before setup and after the end of
// communication, and an empty id matches no object, so reads then answer 0.
struct Mib {
  std::string oid;
};

struct Data {
  uint32_t mask;
};
// Owns the records that requestData hands out. A deque keeps its elements in place when more are
// appended at the end, so earlier handles stay valid; a vector could move them.
struct Port {
  std::deque<Data> data;
};

// The library is loaded and unloaded once per device question, so it keeps
// no thread-local data (the leak checker cannot walk the thread-local blocks
// of an unloaded library); its callers ask on one thread at a time.
std::atomic<uint32_t> t_lastError{0};

const char* kSysName = ".1.3.6.1.2.1.1.5.0";
// In neither table below: only GetValueNum and MIBRequestValueEX accept this id, and
// MIBRequestValue answers 0 for it.
const char* kInterpreters = ".1.3.6.1.2.1.43.15.1.1.5.1";
const char* kSysObjectId = ".1.3.6.1.2.1.1.2.0";
const char* kMakerObject = ".1.3.6.1.4.1.58213.3.2.1.1.1.7.0";

// SNMP text objects and the description keys that answer them.
struct TextObject {
  const char* oid;
  const char* key;
  // Used when the key is absent; nullptr makes an absent key a failed request instead.
  const char* fallback;
};
const TextObject kTextObjects[] = {
    {kSysName, "model", nullptr},
    {kSysObjectId, "sysobjectid", nullptr},
    {kMakerObject, "makerobject", "1"},
};
struct NumberObject {
  const char* oid;
  const char* key;
};
const NumberObject kNumberObjects[] = {
    {".1.3.6.1.2.1.43.10.2.1.6.1.1", "colorants"},
    {".1.3.6.1.2.1.43.13.4.1.3.1.1", "mediaunit"},
    {".1.3.6.1.2.1.43.13.4.1.5.1.1", "mediafeed"},
    {".1.3.6.1.2.1.43.13.4.1.6.1.1", "mediacross"},
};

// Asked only by MIBSetupCommunication, so a scripted SNMP error shows up at setup and not in the
// reads.
bool snmpFails(const Description& d) { return d.number("snmp.error") != 0; }

// Gives one text per tray in tray order, so the arrays of ids 1, 20 and 21 line up index by index.
std::vector<std::string> trayField(const Description& d, size_t index) {
  std::vector<std::string> out;
  for (const std::string& tray : d.trays) out.push_back(fakedevice::field(fakedevice::split(tray, '|'), index));
  return out;
}
std::vector<std::string> mediaField(const Description& d, size_t index) {
  std::vector<std::string> out;
  for (const std::string& m : d.mediaTypes) out.push_back(fakedevice::field(fakedevice::split(m, '|'), index));
  return out;
}

// Packs the numbers as 4-byte values in the machine's own byte order. The count is in elements,
// not bytes: {1, 2} gives 8 bytes and count 2.
std::string ints(const std::vector<uint32_t>& values, int32_t& count) {
  count = static_cast<int32_t>(values.size());
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}
std::string intsOf(const std::vector<std::string>& texts, int32_t& count) {
  std::vector<uint32_t> values;
  // Base 0 reads "0x10" as 16 and "010" as 8. A negative text wraps, so "-1" becomes 0xFFFFFFFF,
  // and text that is no number becomes 0.
  for (const std::string& t : texts) values.push_back(static_cast<uint32_t>(std::strtoll(t.c_str(), nullptr, 0)));
  return ints(values, count);
}
// Builds a list in which each text ends in a zero byte and one more zero byte closes the list:
// "A", "BC" gives 6 bytes and count 2. An empty list gives no bytes at all, not a lone terminator.
std::string strings(const std::vector<std::string>& texts, int32_t& count) {
  std::string out;
  for (const std::string& t : texts) out += t + '\0';
  if (!texts.empty()) out += '\0';
  count = static_cast<int32_t>(texts.size());
  return out;
}
// Keeps only the low byte of each number, so 300 is stored as 44; here the count equals the byte
// length.
std::string bytesOf(const std::vector<uint32_t>& values, int32_t& count) {
  std::string out;
  for (uint32_t v : values) out.push_back(static_cast<char>(v));
  count = static_cast<int32_t>(out.size());
  return out;
}

// The value of a data handle's id as raw bytes; false when it has none.
bool value(const Description& d, uint32_t id, std::string& raw, int32_t& count) {
  // Splits "name:number" entries at the last colon, so "a:b:3" gives the name "a:b" and the number
  // "3". An entry without a colon is all name and has the number "0", which keeps both lists
  // equally long.
  auto named = [&](const std::string& key, size_t part) {
    std::vector<std::string> out;
    for (const std::string& e : fakedevice::split(d.text(key), '|')) {
      auto colon = e.rfind(':');
      out.push_back(part == 0 ? e.substr(0, colon) : (colon == std::string::npos ? "0" : e.substr(colon + 1)));
    }
    return out;
  };
  switch (id) {
    case 2:
      raw = ints(fakedevice::numbers(d.text("localoptions", d.text("options"))), count);
      return true;
    case 3:
      raw = ints(fakedevice::numbers(d.text("languages")), count);
      return true;
    case 11:
      // An unknown memory size is still a successful answer with no elements, so readValue returns
      // 0 here and not the -1 of an unknown id.
      if (!d.has("memory")) {
        raw.clear();
        count = 0;
        return true;
      }
      // Scaled down by 1024 with the remainder dropped: 1048576 is answered as 1024.
      raw = ints({d.number("memory") / 1024u}, count);
      return true;
    case 1:
      raw = intsOf(trayField(d, 6), count);
      return true;
    case 20:
      raw = intsOf(trayField(d, 7), count);
      return true;
    case 21:
      raw = intsOf(trayField(d, 8), count);
      return true;
    case 80:
      raw = intsOf(mediaField(d, 6), count);
      return true;
    case 81:
      raw = intsOf(mediaField(d, 7), count);
      return true;
    case 83:
      raw = intsOf(mediaField(d, 1), count);
      return true;
    case 82: {
      std::vector<std::string> names;
      // Unescaping comes after the split at '|', so a separator that it might produce cannot cut a
      // name in two.
      for (const std::string& n : mediaField(d, 2)) names.push_back(fakedevice::unescape(n));
      raw = strings(names, count);
      return true;
    }
    case 304:
      raw = strings(named("plugins", 0), count);
      return true;
    case 306:
      // Joins the numbers with commas so that they can be parsed as one list: "a:1|b:2" becomes
      // "1,2" and then the bytes 1 and 2, in the order of the names of id 304.
      raw = bytesOf(fakedevice::numbers([&] {
                      std::string joined;
                      for (const std::string& b : named("plugins", 1)) joined += (joined.empty() ? "" : ",") + b;
                      return joined;
                    }()),
                    count);
      return true;
    case 300:
      raw = bytesOf(fakedevice::numbers(d.text("securityprint")), count);
      return true;
  }
  return false;
}

// Deleting the port also frees its records, so no data handle obtained from it may be used
// afterwards.
void closePort(BIDI_PORT port) {
  fakecontrol::log(kFake, "close port");
  delete static_cast<Port*>(port);
}

// Tests the arguments before the scripted error, so a null port or data pointer reports 6 (invalid
// handle) even when request.error is set. On failure neither output is written.
int32_t requestData(BIDI_PORT port, BIDI_DATA* data, uint32_t mask, uint32_t* valueOut) {
  Description d = fakedevice::load();
  if (!port || !data) {
    t_lastError = 6;
    return 0;
  }
  if (d.has("request.error")) {
    t_lastError = d.number("request.error");
    return 0;
  }
  auto* p = static_cast<Port*>(port);
  p->data.push_back(Data{mask});
  *data = &p->data.back();
  if (valueOut) *valueOut = 0;
  return 1;
}

// The size counts 16-bit units including the terminator: the model "ABCDEF" with size 4 gives
// "ABC". A cut text still counts as success.
int32_t readDeviceText(BIDI_PORT port, uint32_t, char16_t* buffer, uint32_t size) {
  Description d = fakedevice::load();
  if (!port || !buffer || size == 0) {
    t_lastError = 87;
    return 0;
  }
  if (d.has("text.error")) {
    t_lastError = d.number("text.error");
    return 0;
  }
  std::string model = d.text("model");
  size_t n = std::min<size_t>(model.size(), size - 1);
  // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(model[i]);
  buffer[n] = 0;
  return 1;
}

// Meant for two calls: a null buffer yields the element count and, through needed, the byte size;
// the second call copies. Three options under id 2 give needed 12 and a result of 3. Every failure
// is -1 and leaves t_lastError as it was.
int32_t readValue(BIDI_DATA data, uint32_t id, void* buffer, uint32_t size, uint32_t* needed) {
  Description d = fakedevice::load();
  if (!data) return -1;
  for (uint32_t failing : fakedevice::numbers(d.text("value.error")))
    if (failing == id) return -1;
  std::string raw;
  int32_t count = 0;
  if (!value(d, id, raw, count)) return -1;
  // Set before the size test, so a caller whose buffer is too small still learns the size
  // required.
  if (needed) *needed = static_cast<uint32_t>(raw.size());
  if (!buffer) return count;
  if (size < raw.size()) return -1;
  std::memcpy(buffer, raw.data(), raw.size());
  return count;
}

// Successful calls do not reset the code, so it means something only right after a call that
// failed.
uint32_t lastError() { return t_lastError; }

}  // namespace

extern "C" {

// On failure the caller's pointer is left unwritten. On success the caller owns the handle and
// must give it back through MIBUnloadModule.
DECLSPEC_EXPORT int32_t MIBLoadModule(void** mib) {
  if (!mib) return 0;
  Description d = fakedevice::load();
  if (!d.present || d.text("mib.load", "1") == "0") return 0;
  *mib = new Mib;
  fakecontrol::log(kFake, "mib load");
  return 1;
}

DECLSPEC_EXPORT int32_t MIBUnloadModule(void* mib) {
  delete static_cast<Mib*>(mib);
  fakecontrol::log(kFake, "mib unload");
  return 1;
}

DECLSPEC_EXPORT int32_t MIBSetupCommunication(void* mib, const char* address, const char* community, const char* oid,
                                              uint32_t, uint32_t) {
  Description d = fakedevice::load();
  if (!mib || !address || !oid || snmpFails(d)) return 0;
  std::string wanted = d.text("community");
  // A device without a community accepts whatever is given; otherwise a null community counts as
  // an empty one and is refused.
  if (!wanted.empty() && wanted != (community ? community : "")) return 0;
  // The id is copied, so the caller's string need not outlive this call; a second setup replaces
  // the first id.
  static_cast<Mib*>(mib)->oid = oid;
  return 1;
}

// Clears only the id; the handle lives on and can be set up again.
DECLSPEC_EXPORT int32_t MIBEndCommunication(void* mib) {
  if (!mib) return 0;
  static_cast<Mib*>(mib)->oid.clear();
  return 1;
}

// Needs a preceding successful setup. A text longer than size - 1 bytes is cut and terminated,
// still with result 1, whereas an empty text is a failure.
DECLSPEC_EXPORT int32_t MIBRequestValue(void* mib, uint32_t type, char* buffer, uint32_t size, uint32_t) {
  Description d = fakedevice::load();
  if (!mib || type != 160 || !buffer || size == 0) return 0;
  for (const TextObject& object : kTextObjects) {
    if (static_cast<Mib*>(mib)->oid != object.oid) continue;
    if (!d.has(object.key) && !object.fallback) return 0;
    std::string text = d.text(object.key, object.fallback ? object.fallback : "");
    if (text.empty()) return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return 1;
  }
  return 0;
}

// Unlike the text objects these have no fallback: an absent key answers 0 and leaves the output
// untouched.
DECLSPEC_EXPORT int32_t MIBRequestdwValue(void* mib, uint32_t type, uint32_t* valueOut, uint32_t) {
  Description d = fakedevice::load();
  if (!mib || type != 160 || !valueOut) return 0;
  for (const NumberObject& object : kNumberObjects)
    if (static_cast<Mib*>(mib)->oid == object.oid) {
      if (!d.has(object.key)) return 0;
      *valueOut = d.number(object.key);
      return 1;
    }
  return 0;
}

DECLSPEC_EXPORT uint32_t GetValueNum(void* mib, uint32_t, uint32_t) {
  if (!mib || static_cast<Mib*>(mib)->oid != kInterpreters) return 0;
  return static_cast<uint32_t>(fakedevice::split(fakedevice::load().text("interpreters"), '|').size());
}

// Each buffer that gets a text must hold size bytes. With 2 texts and a count of 5 only the first
// two buffers are written and the result is still 1, so GetValueNum has to supply the real number.
DECLSPEC_EXPORT int32_t MIBRequestValueEX(void* mib, char** buffers, uint32_t size, uint32_t count) {
  if (!mib || !buffers || size == 0 || static_cast<Mib*>(mib)->oid != kInterpreters) return 0;
  auto texts = fakedevice::split(fakedevice::load().text("interpreters"), '|');
  for (uint32_t i = 0; i < count && i < texts.size(); ++i) {
    size_t n = std::min<size_t>(texts[i].size(), size - 1);
    std::memcpy(buffers[i], texts[i].data(), n);
    buffers[i][n] = 0;
  }
  return 1;
}

DECLSPEC_EXPORT int32_t MIBRequestdwValueEX(void* mib, uint32_t*, uint32_t, uint32_t) { return mib ? 0 : 0; }

DECLSPEC_EXPORT int32_t TeskaInitializeBidiApiV2W(BidiApiTable* table) {
  if (!table) return 0;
  // Cleared first so that an entry not assigned below is null and not leftover memory.
  std::memset(table, 0, sizeof *table);
  table->closePort = closePort;
  table->requestData = requestData;
  table->readDeviceText = readDeviceText;
  table->readValue = readValue;
  table->lastError = lastError;
  return 1;
}

#ifndef TESNAV_FAKE_WITHOUT_OPENPORT
// The order of the tests decides the code reported: bad arguments 87, absent device 1460
// (timeout), scripted port.error, and only then 5 (access denied) for a wrong community.
DECLSPEC_EXPORT int32_t TeskaOpenPort2ExW(const char16_t* printer, BIDI_PORT* port, uint32_t* state, uint32_t,
                                          const char16_t* community) {
  Description d = fakedevice::load();
  if (!printer || !port || !state) {
    t_lastError = 87;
    return 0;
  }
  if (!d.present) {
    t_lastError = 1460;
    return 0;
  }
  if (d.has("port.error")) {
    t_lastError = d.number("port.error");
    return 0;
  }
  std::string wanted = d.text("community");
  std::string given;
  // Keeps the low byte of each unit for the comparison; a null community gives an empty text.
  for (const char16_t* c = community; c && *c; ++c) given.push_back(static_cast<char>(*c));
  if (!wanted.empty() && wanted != given) {
    t_lastError = 5;
    return 0;
  }
  *port = new Port;
  *state = d.number("port", 3);
  fakecontrol::log(kFake, "open port");
  return 1;
}
#endif

}  // extern "C"
