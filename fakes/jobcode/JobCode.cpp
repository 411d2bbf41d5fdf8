// Our own job-code library: the two exports and the translator table the
// driver's job-code client calls. Its codings are simple and reversible so
// that tests can check the bytes:
//   kind 1     every byte XOR 0x5A
//   kind 4     the bytes in reverse order
//   kind 2     XOR with the UTF-16LE bytes of user name + key (info 0x100)
//   kind 3     "JD" followed by the bytes XOR the 15-byte table (info 0x101)
//   kind 0x103 the inverse of kind 3 (refuses input without the "JD" mark)
// Failures are scripted through TESNAV_FAKE_JOBCODE_FAIL: load, interface,
// create, info, first, second, zero (first call reports 0 bytes), short
// (second call reports one byte less), long (second call reports more than
// the capacity). Calls are recorded in TESNAV_FAKE_LOG.
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "FakeControl.h"
#include "JobCodeApi.h"
#include "windows.h"

namespace {

const char* const kFake = "jobcode";
const char* const kScript = "TESNAV_FAKE_JOBCODE_FAIL";

bool fails(const char* word) { return fakecontrol::fails(kScript, word); }

struct Translator {
  uint32_t kind = 0;
  std::vector<uint8_t> info;  // the information bytes (for 0x100: the strings' bytes)
  bool hasInfo = false;
};

size_t boundedLength(const char16_t* text) {
  size_t n = 0;
  while (text && n <= 128 && text[n]) ++n;
  return n;
}

int32_t create(uint32_t kind, void** translator) {
  if (!translator || fails("create") || (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 0x103)) {
    fakecontrol::log(kFake, "refused create %u", kind);
    return 1;
  }
  Translator* t = new (std::nothrow) Translator;
  if (!t) return 3;
  t->kind = kind;
  fakecontrol::log(kFake, "create %u", kind);
  *translator = t;
  return 0;
}

int32_t dispose(void* translator) {
  fakecontrol::log(kFake, "dispose %u", translator ? static_cast<Translator*>(translator)->kind : 0u);
  delete static_cast<Translator*>(translator);
  return translator ? 0 : 1;
}

int32_t setInfo(void* translator, uint32_t id, const void* bytes, uint32_t length) {
  fakecontrol::log(kFake, "info 0x%x %u", id, length);
  Translator* t = static_cast<Translator*>(translator);
  if (!t || !bytes || fails("info")) return 1;
  if (id == 0x100 && t->kind == 2 && length == 16) {
    const char16_t* const* strings = static_cast<const char16_t* const*>(bytes);
    t->info.clear();
    for (int s = 0; s < 2; ++s) {
      size_t n = boundedLength(strings[s]);
      if (n > 128) return 4;
      for (size_t i = 0; i < n; ++i) {
        t->info.push_back(static_cast<uint8_t>(strings[s][i] & 0xFF));
        t->info.push_back(static_cast<uint8_t>(strings[s][i] >> 8));
      }
    }
  } else if (id == 0x101 && (t->kind == 3 || t->kind == 0x103) && length == 15) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    t->info.assign(p, p + length);
  } else {
    return 2;
  }
  t->hasInfo = true;
  return 0;
}

// The translation of the source, false when the translator cannot do it.
bool compute(const Translator& t, const uint8_t* in, uint32_t length, std::vector<uint8_t>& out) {
  out.clear();
  switch (t.kind) {
    case 1:
      for (uint32_t i = 0; i < length; ++i) out.push_back(in[i] ^ 0x5A);
      return true;
    case 4:
      for (uint32_t i = length; i > 0; --i) out.push_back(in[i - 1]);
      return true;
    case 2:
      if (!t.hasInfo) return false;
      for (uint32_t i = 0; i < length; ++i) out.push_back(t.info.empty() ? in[i] : in[i] ^ t.info[i % t.info.size()]);
      return true;
    case 3:
      if (!t.hasInfo) return false;
      out = {'J', 'D'};
      for (uint32_t i = 0; i < length; ++i) out.push_back(in[i] ^ t.info[i % 15]);
      return true;
    case 0x103:
      if (!t.hasInfo || length < 2 || in[0] != 'J' || in[1] != 'D') return false;
      for (uint32_t i = 2; i < length; ++i) out.push_back(in[i] ^ t.info[(i - 2) % 15]);
      return true;
  }
  return false;
}

int32_t translate(void* translator, const void* source, uint32_t sourceLength, void* destination, uint32_t capacity,
                  uint32_t* outLength) {
  const bool sizing = destination == nullptr;
  fakecontrol::log(kFake, "translate %s %u %u", sizing ? "size" : "data", sourceLength, capacity);
  Translator* t = static_cast<Translator*>(translator);
  if (!t || !outLength || (sourceLength && !source)) return 1;
  if (fails(sizing ? "first" : "second")) return 5;
  std::vector<uint8_t> out;
  if (!compute(*t, static_cast<const uint8_t*>(source), sourceLength, out)) return 6;
  uint32_t size = static_cast<uint32_t>(out.size());
  if (sizing) {
    *outLength = fails("zero") ? 0 : size;
    return 0;
  }
  if (capacity < size) return 7;
  std::memcpy(destination, out.data(), size);
  *outLength = fails("short") && size ? size - 1 : fails("long") ? capacity + 100 : size;
  return 0;
}

JobCodeInterface gInterface = {create, dispose, setInfo, translate};

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return fakecontrol::dllEntry(kFake, reason, kScript, "load");
}

DECLSPEC_EXPORT int32_t JCGetInterface(uint32_t version, JobCodeInterface** iface) {
  fakecontrol::log(kFake, "JCGetInterface %u", version);
  if (!iface || version != 642 || fails("interface")) return 1;
  *iface = &gInterface;
  return 0;
}

#ifndef TESNAV_JOBCODE_WITHOUT_DISPOSE
DECLSPEC_EXPORT int32_t JCDisposeInterface(JobCodeInterface* iface) {
  fakecontrol::log(kFake, "JCDisposeInterface");
  return iface == &gInterface ? 0 : 1;
}
#endif
}
