// The device-link calls both fake libraries export. Answers come from the
// device description (FakeDevice.h); every block handed out is released by
// its free call.
#include <cstring>
#include <deque>
#include <memory>

#include "DeviceLinkRecords.h"
#include "FakeDevice.h"
#include "FakeControl.h"
#include "tesnav/Spooler.h"
#include "windows.h"

namespace {

using fakedevice::Description;

// What the opaque handle of the open calls points at: openDevice allocates it and DLDevClose
// deletes it. The other calls only test the handle for null and take their answers from a freshly
// loaded description.
struct Device {
  std::string address;
};

// Owns everything an information block points at.
struct InfoAnswer {
  // Stays the first member: the caller gets the address of the whole InfoAnswer and reads it as
  // this block, and DLDevFreeInfo casts the same address back.
  DL_InfoBlock block{};
  DL_GeneralRecord general{};
  DL_TrayBlock trayBlock{};
  std::vector<DL_TrayRecord> trays;
  std::vector<DL_TrayRecord*> trayPointers;
  std::deque<std::string> texts;  // a deque: pointers into it stay valid
  // Two 256-byte blocks per tray, code bytes then custom bytes; the tray records point into them.
  std::deque<std::vector<uint8_t>> bytes;
  DL_ValueBlock values64{}, values128{};
  std::vector<uint32_t> codes64, codes128;
  std::vector<uint32_t*> pointers64, pointers128;
  uint32_t colour = 0;
  DL_EntryBlock entryBlock{};
  std::vector<DL_Entry> entries;
  std::vector<DL_Entry*> entryPointers;
};

// The answer of DLDevGetFuncInfo, with info first for the same reason as the block in InfoAnswer.
// It is released by DLDevFreeFuncInfo, or by DLDevFreeInfo with level 3.
struct FuncAnswer {
  DL_FuncInfo info{};
  DL_FuncList list{};
  std::vector<DL_FuncEntry> entries;
  std::vector<DL_FuncEntry*> pointers;
  std::vector<std::string> texts;
  DL_FuncRecord record{};
};

// The answer of DLDevGetMediaTypeList. The caller holds a pointer to list, and the free call casts
// that pointer back to the whole object, so list has to stay first.
struct MediaAnswer {
  DL_MediaTypeList list{};
  std::vector<DL_MediaTypeEntry> entries;
  std::vector<DL_MediaTypeEntry*> pointers;
  std::deque<std::string> names;
  std::deque<std::vector<uint8_t>> bytes;
};

const char* kFake = "devicelink";

// Points the block at codes, one pointer per value: "3,7" gives count 2 and pointers to 3 and 7.
// Both vectors must belong to the answer and must not grow afterwards, or the pointers dangle.
void fillValues(DL_ValueBlock& block, std::vector<uint32_t>& codes, std::vector<uint32_t*>& pointers) {
  for (uint32_t& code : codes) pointers.push_back(&code);
  block.count = static_cast<uint32_t>(codes.size());
  block.values = pointers.data();
}

// Fills every category whatever the caller asked for, so one block serves all requests. The caller
// owns the result; nothing in it refers back to the description.
InfoAnswer* buildInfo(const Description& d) {
  auto* a = new InfoAnswer;
  a->texts.push_back(d.text("model"));
  a->general.deviceName = a->texts.back().c_str();
  a->general.memoryBytes = d.number("memory");
  a->block.general = &a->general;

  // Sized once before the loop, because trayPointers keeps the address of each element and a later
  // reallocation would invalidate them.
  a->trays.resize(d.trays.size());
  for (size_t i = 0; i < d.trays.size(); ++i) {
    // For example "Upper|10|20|0x4|0:1|2" gives the name Upper, sizes 10 and 20, media bits 4,
    // code byte 0 set to 1 and flags 2. Fields missing at the end read as empty or 0.
    auto f = fakedevice::split(d.trays[i], '|');
    DL_TrayRecord& t = a->trays[i];
    a->texts.push_back(fakedevice::field(f, 0));
    t.name = a->texts.back().c_str();
    t.firstSize = fakedevice::fieldNumber(f, 1);
    t.secondSize = fakedevice::fieldNumber(f, 2);
    t.mediaBits = fakedevice::fieldNumber(f, 3);
    a->bytes.push_back(fakedevice::codeBytes(fakedevice::field(f, 4)));
    t.codeBytes = a->bytes.back().data();
    t.codeByteCount = static_cast<uint32_t>(a->bytes.back().size());
    t.flags = fakedevice::fieldNumber(f, 5);
    a->bytes.push_back(std::vector<uint8_t>(256, 0));
    t.customBytes = a->bytes.back().data();
    t.customByteCount = 256;
    a->trayPointers.push_back(&t);
  }
  a->trayBlock.count = static_cast<uint32_t>(a->trays.size());
  a->trayBlock.trays = a->trayPointers.data();
  a->block.trays = &a->trayBlock;

  a->codes64 = fakedevice::numbers(d.text("options"));
  a->codes128 = fakedevice::numbers(d.text("options128"));
  fillValues(a->values64, a->codes64, a->pointers64);
  fillValues(a->values128, a->codes128, a->pointers128);
  a->block.category64 = &a->values64;
  a->block.category128 = &a->values128;
  // Without a colour value, or with an empty one, the number of colorants is used: "colorants=4"
  // alone gives 4. With neither it is 0.
  a->colour = d.number("colour", d.number("colorants"));
  a->block.colour = &a->colour;

  auto entries = fakedevice::split(d.text("entries"), '|');
  a->entries.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // The last colon separates the mark, so a name may hold colons itself: "a:b:2" is the name
    // "a:b" with mark 2. Without a colon the whole text is the name and the mark is 0.
    auto colon = entries[i].rfind(':');
    a->texts.push_back(entries[i].substr(0, colon));
    a->entries[i].text = a->texts.back().c_str();
    a->entries[i].mark = colon == std::string::npos ? 0 : std::atoi(entries[i].c_str() + colon + 1);
    a->entryPointers.push_back(&a->entries[i]);
  }
  a->entryBlock.count = static_cast<uint32_t>(a->entryPointers.size());
  a->entryBlock.entries = a->entryPointers.data();
  a->block.category2048 = &a->entryBlock;
  return a;
}

// The scripted failure shared by the category and information calls; 0, also when the key is
// absent, means success.
uint32_t infoError(const Description& d) { return d.number("info.error"); }

}  // namespace

extern "C" {

DECLSPEC_EXPORT uint32_t DLGetWinPrnAddr(const char* printer, uint32_t, uint32_t size, char* address, uint32_t) {
  Description d = fakedevice::load();
  fakecontrol::log(kFake, "DLGetWinPrnAddr %s", printer ? printer : "");
  if (d.has("address.error")) return d.number("address.error");
  if (!address || !printer) return fakedevice::kNotSupported;
  std::string text = d.text("address");
  // Tests for the key, not for a text: "address=" with nothing after it means an unknown address
  // and must not fall back to the spooler.
  if (!d.has("address")) {
    // The host address of the printer's port in the spooler.
    std::u16string name;
    // Through unsigned char, so that a byte above 127 is not sign-extended: 0xE9 becomes 0x00E9,
    // not 0xFFE9.
    for (const char* c = printer; *c; ++c) name.push_back(static_cast<unsigned char>(*c));
    tesnav::spool::PrinterConfig config;
    tesnav::spool::PortConfig port;
    if (!tesnav::spool::getPrinter(name, config) || !tesnav::spool::getPort(config.portName, port) ||
        port.hostAddress.empty())
      return fakedevice::kNotSupported;
    text.clear();
    for (char16_t c : port.hostAddress) text.push_back(static_cast<char>(c));
  }
  if (text.empty()) return fakedevice::kNotSupported;
  // The terminator needs room too: an address of 9 characters takes a size of at least 10.
  if (text.size() + 1 > size) return 122;  // ERROR_INSUFFICIENT_BUFFER
  std::memcpy(address, text.c_str(), text.size() + 1);
  return 0;
}

// Shared by both open calls. Every refusal comes before the allocation, so a failed open leaves
// the caller's handle untouched and nothing to close. A null community skips the community check.
static uint32_t openDevice(const char* address, void** device, const char* community) {
  Description d = fakedevice::load();
  if (!device) return 87;
  if (!d.present) return 1460;  // ERROR_TIMEOUT: nothing answers
  if (d.has("open.error")) return d.number("open.error");
#ifdef TESNAV_FAKE_MEDIA_TYPES
  if (d.has("cb.open.error")) return d.number("cb.open.error");  // this library only
#endif
  if (community && d.has("community") && !d.text("community").empty() && d.text("community") != community)
    return 5;  // ERROR_ACCESS_DENIED
  *device = new Device{address ? address : ""};
  // Logged only on success, so each "open" in the log should be matched by one "close".
  fakecontrol::log(kFake, "open");
  return 0;
}

DECLSPEC_EXPORT uint32_t DLDevOpen(const char* address, uint32_t, uint32_t, void** device) {
  return openDevice(address, device, nullptr);
}

DECLSPEC_EXPORT uint32_t DLDevOpenEx(const char* address, uint32_t, uint32_t, void** device, uint32_t,
                                     const char* community) {
  // A null community becomes an empty one, so it is still compared and is refused when the
  // description names a community.
  return openDevice(address, device, community ? community : "");
}

DECLSPEC_EXPORT uint32_t DLDevClose(void* device, uint32_t) {
  fakecontrol::log(kFake, "close");
  delete static_cast<Device*>(device);
  return 0;
}

// The scripted "connect" number is the return code itself; the value handed back is 0 in every
// case.
DECLSPEC_EXPORT uint32_t DLDevConnectInfo(void* device, uint32_t, uint32_t, uint32_t* value) {
  if (!device) return 6;
  if (value) *value = 0;
  return fakedevice::load().number("connect");
}

DECLSPEC_EXPORT uint32_t DLDevGetCategory(void* device, uint32_t, uint32_t, uint32_t* category) {
  if (!device || !category) return 6;
  return infoError(fakedevice::load());
}

DECLSPEC_EXPORT uint32_t DLDevGetInfo(void* device, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, void** info) {
  if (!device || !info) return 6;
  Description d = fakedevice::load();
  if (uint32_t e = infoError(d)) return e;
  *info = buildInfo(d);
  fakecontrol::log(kFake, "info");
  return 0;
}

// The pointer carries no type, so the level decides which answer is deleted: 3 for one from
// DLDevGetFuncInfo, anything else for one from DLDevGetInfo. A level that does not match would run
// the wrong destructor.
DECLSPEC_EXPORT uint32_t DLDevFreeInfo(void* info, uint32_t level, uint32_t) {
  if (level == 3)
    delete static_cast<FuncAnswer*>(info);
  else
    delete static_cast<InfoAnswer*>(info);
  fakecontrol::log(kFake, "free info");
  return 0;
}

DECLSPEC_EXPORT uint32_t DLDevGetFuncCategory(void* device, uint32_t, uint32_t, uint32_t, uint32_t* category) {
  if (!device || !category) return 6;
  return infoError(fakedevice::load());
}

DECLSPEC_EXPORT uint32_t DLDevGetFuncInfo(void* device, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                          void** info) {
  if (!device || !info) return 6;
  Description d = fakedevice::load();
  if (uint32_t e = infoError(d)) return e;
  // Checked after info.error, which therefore wins when both are set; this one fails the function
  // call while DLDevGetInfo still works.
  if (uint32_t e = d.number("funcinfo.error", 0)) return e;
  auto* a = new FuncAnswer;
  // Complete before the loop takes c_str() pointers, so a plain vector is enough here. Without
  // interpreters the list is still there, with count 0.
  a->texts = fakedevice::split(d.text("interpreters"), '|');
  a->entries.resize(a->texts.size());
  for (size_t i = 0; i < a->texts.size(); ++i) {
    a->entries[i].description = a->texts[i].c_str();
    a->pointers.push_back(&a->entries[i]);
  }
  a->list.count = static_cast<uint32_t>(a->pointers.size());
  a->list.entries = a->pointers.data();
  a->info.interpreters = &a->list;
  a->record.state = d.number("function.state", 0);
  a->info.record = &a->record;
  *info = a;
  fakecontrol::log(kFake, "func info");
  return 0;
}

#ifndef TESNAV_FAKE_WITHOUT_FREEFUNCINFO
// Left out of a build that defines TESNAV_FAKE_WITHOUT_FREEFUNCINFO; there the block goes back
// through DLDevFreeInfo with level 3. Both log the same "free info".
DECLSPEC_EXPORT uint32_t DLDevFreeFuncInfo(uint32_t, void* info, uint32_t, uint32_t) {
  delete static_cast<FuncAnswer*>(info);
  fakecontrol::log(kFake, "free info");
  return 0;
}
#endif

}  // extern "C"

// Only the communication library has the media-type list.
#ifdef TESNAV_FAKE_MEDIA_TYPES
extern "C" {

DECLSPEC_EXPORT uint32_t DLDevGetMediaTypeList(void* device, uint32_t, uint32_t, uint32_t, DL_MediaTypeList** list) {
  if (!device || !list) return 6;
  Description d = fakedevice::load();
  if (d.has("mediatypes.error")) return d.number("mediatypes.error");
  auto* a = new MediaAnswer;
  // Sized up front, since pointers keeps the addresses of the elements.
  a->entries.resize(d.mediaTypes.size());
  for (size_t i = 0; i < d.mediaTypes.size(); ++i) {
    auto f = fakedevice::split(d.mediaTypes[i], '|');
    DL_MediaTypeEntry& e = a->entries[i];
    e.typeBits = fakedevice::fieldNumber(f, 0);
    e.mibEnum = fakedevice::fieldNumber(f, 1);
    // Unescaped after the split, so "\x7C" can put a bar into a name without ending the field.
    a->names.push_back(fakedevice::unescape(fakedevice::field(f, 2)));
    e.name = a->names.back().c_str();
    // A negative position survives the unsigned parse: "-1" is read as 0xFFFFFFFF and cast back to
    // -1.
    e.basePosition = static_cast<int32_t>(fakedevice::fieldNumber(f, 3));
    a->bytes.push_back(fakedevice::codeBytes(fakedevice::field(f, 4)));
    e.codeBytes = a->bytes.back().data();
    a->bytes.push_back(fakedevice::codeBytes(fakedevice::field(f, 5)));
    e.customBytes = a->bytes.back().data();
    // Fields 6 and 7 of the line are not part of this record, hence the jump from 5 to 8.
    e.number = fakedevice::fieldNumber(f, 8);
    a->pointers.push_back(&e);
  }
  a->list.count = static_cast<uint32_t>(a->pointers.size());
  a->list.entries = a->pointers.data();
  *list = &a->list;
  fakecontrol::log(kFake, "media types");
  return 0;
}

DECLSPEC_EXPORT uint32_t DLDevFreeMediaTypeList(DL_MediaTypeList* list, uint32_t) {
  delete reinterpret_cast<MediaAnswer*>(list);
  fakecontrol::log(kFake, "free media types");
  return 0;
}

}  // extern "C"
#endif
