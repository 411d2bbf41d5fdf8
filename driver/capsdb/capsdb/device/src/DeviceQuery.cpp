/*
 * Asks a printer for its name, PCL XL support, colour, memory, trays, media types and plug-in
 * functions by three routes: SNMP, device-link blocks and port-monitor requests. The create
 * functions load a DLL and open the printer first, returning null with a status if that fails, and
 * the destructors close the connection again. Device-link reads go through readInfo, which lends a
 * block to a callback and then frees it, while port-monitor reads request a data set and pick
 * values out of it by id. Device names and other free texts are cut to a bounded length before
 * they reach callers.
 */
#include "DeviceQuery.h"

#include <algorithm>

#include "DeviceVocabulary.h"
#include "StringUtil.h"

namespace capsdb::device {
namespace {

const char* kSysName = ".1.3.6.1.2.1.1.5.0";
const char* kInterpreters = ".1.3.6.1.2.1.43.15.1.1.5.1";
const char* kSysObjectId = ".1.3.6.1.2.1.1.2.0";
const char* kMakerObject = ".1.3.6.1.4.1.58213.3.2.1.1.1.7.0";
const char* kColorants = ".1.3.6.1.2.1.43.10.2.1.6.1.1";
const char* kMediaUnit = ".1.3.6.1.2.1.43.13.4.1.3.1.1";
const char* kMediaFeed = ".1.3.6.1.2.1.43.13.4.1.5.1.1";
const char* kMediaCross = ".1.3.6.1.2.1.43.13.4.1.6.1.1";
// This is compared with the answer to kSysObjectId, never requested itself, so it has to match the
// spelling the DLL returns for an object id, leading dot and word parts included.
const char* kMakersObjectId = ".iso.org.dod.internet.private.enterprises.58213.1.1";
const char* kPclXl = "PCL XL Emulation";
// Size of one value including its closing zero, so at most 255 characters of an answer are kept.
constexpr uint32_t kSnmpBuffer = 256;
// The thresholds in largestMedia are in this unit; an answer in another unit cannot be compared
// with them.
constexpr uint32_t kMicrometres = 4;

// Device-link categories.
constexpr uint32_t kGeneral = 1, kTrays = 2, kCodes64 = 64, kCodes128 = 128, kColour = 256, kEntries = 2048,
                   kInterpreterFunctions = 4, kFunctionRecord = 1024;
// The level used to fetch a block also selects the struct it is cast to, and it is passed again
// when the block is freed.
constexpr uint32_t kInfoLevel = 4, kInterpreterLevel = 3, kFunctionLevel = 1;

// Port-monitor requests and value ids.
constexpr uint32_t kPortLanguages = 0x100, kPortOptions = 0x20004, kPortMemory = 0x4, kPortTrays = 0x8,
                   kPortMediaTypes = 0x2000004, kPortPlugins = 0x20000000, kPortSecurity = 0x8000000;
// These ids pick one value list out of a requestData answer, except kPclXlLanguage, which is a
// value searched for in the kLanguageIds list.
constexpr uint32_t kLanguageIds = 3, kPclXlLanguage = 17, kOptionIds = 2, kMemoryKiB = 11, kTrayCodes = 1,
                   kPaperCodes = 20, kMediaCodes = 21, kMediaNames = 82, kMediaOptionCodes = 80, kMediaBaseCodes = 81,
                   kMediaCharsets = 83, kPluginNames = 304, kPluginBytes = 306, kSecurityBytes = 300;

// Counts bytes up to the zero or the limit, and gives 0 for null. The limit is tested before
// text[n] is read, so a text without a closing zero is not followed past it. The limit is four
// times the character limit of boundedText, which leaves room for multi-byte characters before
// decoding.
size_t boundedLength(const char* text) {
  size_t n = 0;
  while (text && n < 4 * kMaxDeviceText && text[n]) ++n;
  return n;
}
std::string fromDevice(const char* text) { return text ? std::string(text, boundedLength(text)) : std::string(); }

// One device tray can stand for several driver names; each name gets its own row with the same
// paper and media, and an empty name list adds nothing.
void appendTrays(DeviceTrayList& out, const NameList& trays, const std::string& paper, const std::string& media) {
  for (const std::string& tray : trays) out.push_back({AnsiToWide(tray), AnsiToWide(paper), AnsiToWide(media)});
}

}  // namespace

Text boundedText(Text text) {
  // Device texts carry no line structure of ours: a line break or a zero
  // ends them.
  size_t end = text.find_first_of(u"\r\n", 0);
  // npos is the largest size_t, so min yields whichever mark comes first and stays npos only when
  // neither is present.
  end = std::min(end, text.find(u'\0'));
  if (end != Text::npos) text.resize(end);
  if (text.size() > kMaxDeviceText) text.resize(kMaxDeviceText);
  return text;
}

Text deviceText(const std::string& narrow) { return boundedText(AnsiToWide(narrow)); }

// --- SNMP ----------------------------------------------------------------------------

std::unique_ptr<SnmpSession> SnmpSession::create(const std::string& printer, const std::string& community,
                                                 uint32_t& status, const std::u16string& modulePath) {
  // From here each early return destroys the session, whose destructor calls closeMib if the DLL
  // was loaded.
  std::unique_ptr<SnmpSession> session(new SnmpSession);
  session->community_ = community;
  session->dll_ = CommDll::create(modulePath);
  if (!session->dll_) {
    status = kLinkFailed;
    return nullptr;
  }
  status = session->dll_->openMib(printer);
  if (status != kLinkDone) return nullptr;
  std::string probe;
  // Opening alone does not show that the community is accepted, so one real value is read as a
  // test. A caller has to check the pointer as well as the status, because this path leaves the
  // status at kLinkDone.
  if (!session->requestString(kSysName, probe)) return nullptr;  // community refused, status 0
  return session;
}

SnmpSession::~SnmpSession() {
  if (dll_) dll_->closeMib();
}

// Reads one value as text. out changes only on success, so callers can preset a fallback.
bool SnmpSession::requestString(const std::string& oid, std::string& out) {
  bool ok = false;
  if (dll_->mibSetup(oid, community_)) {
    char buffer[kSnmpBuffer] = {};
    ok = dll_->mibRequestValue(buffer, kSnmpBuffer);
    // Forces an end inside the buffer, since assign reads up to the first zero.
    buffer[kSnmpBuffer - 1] = 0;
    if (ok) out.assign(buffer);
  }
  // Runs whether or not the setup succeeded, so that every mibSetup is paired with a mibEnd before
  // the next request.
  dll_->mibEnd();
  return ok;
}

bool SnmpSession::requestDword(const std::string& oid, uint32_t& out) {
  bool ok = false;
  if (dll_->mibSetup(oid, community_)) {
    uint32_t value = 0;
    ok = dll_->mibRequestDwordValue(&value);
    if (ok) out = value;
  }
  dll_->mibEnd();
  return ok;
}

// Works in two rounds, each with its own setup and end: the first asks how many values there are,
// the second fetches them into that many buffers. Values are appended to out, and a count of zero
// is reported as failure.
bool SnmpSession::requestList(const std::string& oid, std::vector<std::string>& out) {
  uint32_t count = 0;
  if (dll_->mibSetup(oid, community_)) count = dll_->mibValueCount(10, 5);
  dll_->mibEnd();
  if (count == 0) return false;
  count = std::min<uint32_t>(count, 256);  // a device cannot make us allocate without bound
  std::vector<std::vector<char>> buffers(count, std::vector<char>(kSnmpBuffer, 0));
  // The pointers refer into buffers, which must not be resized or reordered until the values have
  // been copied out.
  std::vector<char*> pointers;
  for (auto& b : buffers) pointers.push_back(b.data());
  bool ok = false;
  if (dll_->mibSetup(oid, community_)) ok = dll_->mibRequestValueEx(pointers.data(), kSnmpBuffer, count);
  dll_->mibEnd();
  if (ok)
    for (auto& b : buffers) {
      b.back() = 0;
      out.emplace_back(b.data());
    }
  return ok;
}

std::unique_ptr<SnmpDeviceQuery> SnmpDeviceQuery::create(const Text& printer, const std::string& community,
                                                         uint32_t& status, const std::u16string& modulePath) {
  auto session = SnmpSession::create(WideToAnsi(printer), community, status, modulePath);
  if (!session) return nullptr;
  return std::unique_ptr<SnmpDeviceQuery>(new SnmpDeviceQuery(std::move(session)));
}

Text SnmpDeviceQuery::deviceName(uint32_t& status) {
  status = kLinkDone;
  std::string name;
  if (!session_->requestString(kSysName, name)) status = kLinkFailed;
  return deviceText(name);
}

bool SnmpDeviceQuery::hasPclXl(uint32_t& status) {
  status = kLinkDone;
  std::vector<std::string> interpreters;
  if (!session_->requestList(kInterpreters, interpreters)) {
    status = kLinkFailed;
    return false;
  }
  // The whole description must be equal to kPclXl; a longer text that merely contains it does not
  // count.
  return std::find(interpreters.begin(), interpreters.end(), kPclXl) != interpreters.end();
}

// The answer rests on the object id alone, but the maker's own object must be readable too,
// otherwise the question counts as failed. If the object id cannot be read it stays empty and the
// comparison gives false.
bool SnmpDeviceQuery::isMakersDevice(uint32_t& status) {
  status = kLinkDone;
  std::string objectId, maker;
  session_->requestString(kSysObjectId, objectId);
  if (!session_->requestString(kMakerObject, maker)) {
    status = kLinkFailed;
    return false;
  }
  return objectId == kMakersObjectId;
}

Text SnmpDeviceQuery::colourType(uint32_t& status) {
  status = kLinkDone;
  uint32_t colorants = 0;
  if (!session_->requestDword(kColorants, colorants)) status = kLinkFailed;
  // Exactly four colorants mean colour. After a failed read the count is still 0, so the text is
  // monochrome and only the status tells the failure.
  return colorants == 4 ? u"color" : u"monochrome";
}

Text SnmpDeviceQuery::largestMedia(uint32_t& status) {
  status = kLinkDone;
  uint32_t unit = 0, feed = 0, cross = 0;
  if (!session_->requestDword(kMediaUnit, unit) || !session_->requestDword(kMediaFeed, feed) ||
      !session_->requestDword(kMediaCross, cross)) {
    status = kLinkFailed;
    return u"a4";
  }
  // A foreign unit marks the answer as failed, yet a size is still returned, so the status has to
  // be checked before the text is used.
  if (unit != kMicrometres) status = kLinkFailed;
  // A3 is 297 by 420 mm and may be fed either way round: feed 420000 with cross 297000 gives
  // nota4, while feed 297000 with cross 210000 gives a4. Both edges must reach the limit, so a
  // long narrow sheet stays a4.
  const bool a3 = (feed >= 297000 && cross >= 420000) || (feed >= 420000 && cross >= 297000);
  return a3 ? u"nota4" : u"a4";
}

// --- device-link reads ---------------------------------------------------------------

std::unique_ptr<CommDeviceQuery> CommDeviceQuery::create(const std::string& printer, uint32_t& status,
                                                         const std::u16string& modulePath) {
  auto dll = DevLinkApiDll::create(modulePath);
  if (!dll) {
    status = kLinkFailed;
    return nullptr;
  }
  status = dll->open(printer);
  if (status != kLinkDone) return nullptr;
  // Ownership passes on only after a successful open, because the destructor of CommDeviceQuery
  // closes whatever binding it holds.
  return std::make_unique<CommDeviceQuery>(std::move(dll));
}

CommDeviceQuery::~CommDeviceQuery() {
  if (binding_) binding_->close();
}

template <typename Reader>
bool CommDeviceQuery::readInfo(uint32_t category, Reader reader, LinkStatus* categoryStatus) {
  // Passed in as the wanted category and handed on to getInfo as getCategory left it, so the two
  // calls must stay in this order.
  uint32_t word = category;
  LinkStatus s = binding_->getCategory(0, &word);
  // Lets a caller tell a refused category from a block that could not be fetched; both return
  // false.
  if (categoryStatus) *categoryStatus = s;
  if (s != kLinkDone) return false;
  void* info = nullptr;
  if (binding_->getInfo(word, 0, kInfoLevel, 0, &info) != kLinkDone || !info) return false;
  // The block is valid only during this call. A reader has to copy what it needs and keep no
  // pointer into it, since freeInfo follows at once.
  reader(*static_cast<const DL_InfoBlock*>(info));
  binding_->freeInfo(info, kInfoLevel);
  return true;
}

bool CommDeviceQuery::printerAddress(const std::string& printer, std::string& out) {
  std::string address;
  if (binding_->getAddress(printer, address) != kLinkDone) return false;
  out = address;
  return true;
}

// Returns true whenever the block was read, even if it held no trays. withCustom also passes the
// custom byte table to the media name lookup.
bool CommDeviceQuery::listTrays(DeviceTrayList& out, bool withCustom) {
  return readInfo(kTrays, [&](const DL_InfoBlock& block) {
    // Leaves just the callback; readInfo still frees the block and reports success.
    if (!block.trays || !block.trays->trays) return;
    for (uint32_t i = 0; i < block.trays->count; ++i) {
      const DL_TrayRecord* t = block.trays->trays[i];
      if (!t) continue;
      NameList trays = driverTrayNames(fromDevice(t->name));
      std::string paper = paperSizeByDimensions(t->flags, t->firstSize, t->secondSize);
      std::string media = withCustom ? mediaTypeNameWithCustom(t->mediaBits, t->codeBytes, t->codeByteCount,
                                                               t->customBytes, t->customByteCount)
                                     : mediaTypeName(t->mediaBits, t->codeBytes, t->codeByteCount);
      appendTrays(out, trays, paper, media);
    }
  });
}

// which selects the member to read and has to agree with category: 64 takes category64, anything
// else category128. A failed read and a device without values both give an empty list, and null
// value pointers are skipped.
Int32List CommDeviceQuery::codes(uint32_t category, size_t which) {
  Int32List out;
  readInfo(category, [&](const DL_InfoBlock& block) {
    const DL_ValueBlock* values = which == 64 ? block.category64 : block.category128;
    if (!values || !values->values) return;
    for (uint32_t i = 0; i < values->count; ++i)
      if (values->values[i]) out.push_back(static_cast<int32_t>(*values->values[i]));
  });
  return out;
}

Int32List CommDeviceQuery::listCategory64() { return codes(kCodes64, 64); }
Int32List CommDeviceQuery::listCategory128() { return codes(kCodes128, 128); }

TextList CommDeviceQuery::listCategory2048() {
  TextList out;
  readInfo(kEntries, [&](const DL_InfoBlock& block) {
    const DL_EntryBlock* entries = block.category2048;
    if (!entries || !entries->entries) return;
    // Entries whose mark is not 1 are left out, as are null ones.
    for (uint32_t i = 0; i < entries->count; ++i)
      if (entries->entries[i] && entries->entries[i]->mark == 1)
        out.push_back(deviceText(fromDevice(entries->entries[i]->text)));
  });
  return out;
}

// If the category is refused, out is cleared; if only the block fetch fails, out keeps its former
// text. In both cases the result is false.
bool CommDeviceQuery::memorySizeName(Text& out) {
  LinkStatus categoryStatus = kLinkDone;
  bool ok = readInfo(
      kGeneral,
      [&](const DL_InfoBlock& block) {
        // A block without a general part is labelled as 0 bytes rather than treated as a failure.
        out = AnsiToWide(memorySizeLabel(block.general ? block.general->memoryBytes : 0));
      },
      &categoryStatus);
  if (categoryStatus != kLinkDone) out.clear();
  return ok;
}

// status is written only on failure, so the caller has to set it to kLinkDone beforehand.
Text CommDeviceQuery::deviceName(uint32_t& status) {
  Text name;
  LinkStatus categoryStatus = kLinkDone;
  bool ok = readInfo(
      kGeneral,
      [&](const DL_InfoBlock& block) {
        if (block.general) name = deviceText(fromDevice(block.general->deviceName));
      },
      &categoryStatus);
  // Every failed read is a failure, and so is a device without a name: the
  // caller must never take an empty name for another model.
  if (!ok || name.empty()) status = kLinkFailed;
  return name;
}

Text CommDeviceQuery::colourType(uint32_t& status) {
  Text type = u"monochrome";
  LinkStatus categoryStatus = kLinkDone;
  readInfo(
      kColour,
      [&](const DL_InfoBlock& block) {
        // Four or more counts as colour here, whereas the SNMP query wants exactly four.
        if (block.colour && *block.colour >= 4) type = u"color";
      },
      &categoryStatus);
  // Only a refused category is a failure. A missing block or colour value leaves the default
  // monochrome and the status untouched.
  if (categoryStatus != kLinkDone) status = kLinkFailed;
  return type;
}

bool CommDeviceQuery::hasPclXl(uint32_t& status) {
  uint32_t word = kInterpreterFunctions;
  if (binding_->getFuncCategory(0, &word) != kLinkDone) {
    status = kLinkFailed;
    return false;
  }
  // Only the category call's failure is a failed question; no interpreter
  // list is no PCL XL.
  void* info = nullptr;
  if (binding_->getFuncInfo(word, 0, kInterpreterLevel, 0, &info) != kLinkDone || !info) return false;
  bool found = false;
  const auto* block = static_cast<const DL_FuncInfo*>(info);
  if (block->interpreters && block->interpreters->entries)
    for (uint32_t i = 0; i < block->interpreters->count && !found; ++i) {
      const DL_FuncEntry* e = block->interpreters->entries[i];
      // The null test comes first, and the loop stops at the first match because found is part of
      // its condition.
      found = e && fromDevice(e->description) == kPclXl;
    }
  binding_->freeInfo(info, kInterpreterLevel);
  return found;
}

// The result alone cannot tell "no" from "not known": false is returned for a failed read, a
// missing record and state 1. answered, if given, becomes true only when a record was present.
bool CommDeviceQuery::functionFlag(bool* answered) {
  if (answered) *answered = false;
  uint32_t word = kFunctionRecord;
  if (binding_->getFuncCategory(0, &word) != kLinkDone) return false;
  void* info = nullptr;
  if (binding_->getFuncInfo(word, 0, kFunctionLevel, 0, &info) != kLinkDone || !info) return false;
  const auto* block = static_cast<const DL_FuncInfo*>(info);
  bool flag = block->record && block->record->state != 1;
  if (answered) *answered = block->record != nullptr;
  binding_->freeFuncInfo(info, kFunctionLevel);
  return flag;
}

std::unique_ptr<LinkedDeviceQuery> LinkedDeviceQuery::create(const Text& printer, uint32_t& status,
                                                             const std::u16string& modulePath) {
  auto query = CommDeviceQuery::create(WideToAnsi(printer), status, modulePath);
  if (!query) return nullptr;
  return std::unique_ptr<LinkedDeviceQuery>(new LinkedDeviceQuery(std::move(query)));
}

// --- device sources ------------------------------------------------------------------

std::unique_ptr<PortMonitorMediaTypes> PortMonitorMediaTypes::create(const Text& printer, const std::string& community,
                                                                     uint32_t& status,
                                                                     const std::u16string& modulePath) {
  auto dll = CommDll::create(modulePath);
  if (!dll) {
    status = kLinkFailed;
    return nullptr;
  }
  status = dll->openEx(WideToAnsi(printer), community);
  if (status != kLinkDone) return nullptr;
  std::unique_ptr<PortMonitorMediaTypes> source(new PortMonitorMediaTypes);
  // Taken before the move below. Moving the unique_ptr does not move the DLL object, so dll_ stays
  // valid as long as reads_, which owns it and closes it.
  source->dll_ = dll.get();
  source->reads_ = std::make_unique<CommDeviceQuery>(std::move(dll));
  return source;
}

bool PortMonitorMediaTypes::printerAddress(const Text& printer, Text* out) {
  std::string address;
  if (!out || !reads_->printerAddress(WideToAnsi(printer), address)) return false;
  *out = deviceText(address);
  return true;
}

bool PortMonitorMediaTypes::inputTrays(DeviceTrayList* out) { return out && reads_->listTrays(*out, true); }

bool PortMonitorMediaTypes::installedMemoryName(Text* out) { return out && reads_->memorySizeName(*out); }

// Builds every entry first and resolves base names afterwards, because an entry may name a base
// that comes later in the list. Entries are appended to out.
bool PortMonitorMediaTypes::mediaTypes(CustomMediaTypeList* out) {
  if (!out) return false;
  DL_MediaTypeList* list = nullptr;
  if (dll_->getMediaTypeList(&list) != kLinkDone) return false;
  struct Built {
    CustomMediaType type;
    int32_t base;
  };
  std::vector<Built> built;
  if (list && list->entries)
    for (uint32_t i = 0; i < list->count; ++i) {
      const DL_MediaTypeEntry* e = list->entries[i];
      if (!e) continue;
      Built b;
      // A table that is present is passed as 256 bytes and a null one as 0, so a null pointer
      // never comes with a length.
      b.type.optionName = AnsiToWide(mediaTypeNameWithCustom(e->typeBits, e->codeBytes, e->codeBytes ? 256 : 0,
                                                             e->customBytes, e->customBytes ? 256 : 0));
      // Decoding precedes the cut, so boundedText counts characters and looks for line breaks in
      // the decoded text, not in raw bytes.
      b.type.displayName = boundedText(decodeDeviceText(fromDevice(e->name), charsetOfMibEnum(e->mibEnum)));
      // The stored list carries 0 here, as it always has.
      b.type.number = static_cast<int32_t>(charsetOfMibEnum(charsetOfMibEnum(e->mibEnum)));
      b.base = e->basePosition;
      built.push_back(std::move(b));
    }
  // The list can go now, since built holds its own strings and numbers.
  dll_->freeMediaTypeList(list);
  for (Built& b : built) {
    // Positions count from 1. With three entries built, base 3 refers to built[2], while 0 and 4
    // are out of range and drop the entry.
    if (b.base < 1 || static_cast<size_t>(b.base) > built.size()) continue;
    b.type.baseName = built[static_cast<size_t>(b.base) - 1].type.optionName;
    // Copied, not moved: a later entry may still need this option name as its base.
    out->push_back(b.type);
  }
  return true;
}

std::unique_ptr<DeviceQueryHolder> DeviceQueryHolder::create(const Text& printer, uint32_t& status,
                                                             const std::u16string& modulePath) {
  auto query = CommDeviceQuery::create(WideToAnsi(printer), status, modulePath);
  if (!query) return nullptr;
  std::unique_ptr<DeviceQueryHolder> holder(new DeviceQueryHolder);
  holder->query_ = std::move(query);
  return holder;
}

bool DeviceQueryHolder::printerAddress(const Text& printer, Text* out) {
  std::string address;
  if (!out || !query_->printerAddress(WideToAnsi(printer), address)) return false;
  *out = deviceText(address);
  return true;
}

// --- port monitor --------------------------------------------------------------------

PortMonitorDeviceInfo::~PortMonitorDeviceInfo() {
  if (dll_) dll_->closePort();
}

bool PortMonitorDeviceInfo::printerAddress(const Text& printer, Text* out) {
  std::string address;
  if (!out || dll_->getAddress(WideToAnsi(printer), address) != kLinkDone) return false;
  *out = deviceText(address);
  return true;
}

Int32List PortMonitorDeviceInfo::getOptionIds() {
  Int32List ids;
  BIDI_DATA data = nullptr;
  if (dll_->requestData(&data, kPortOptions) != kLinkDone) return {};
  // A failed read returns a fresh empty list, so ids that were read in part never reach the
  // caller.
  if (dll_->readInts(data, kOptionIds, ids) != kLinkDone) return {};
  return ids;
}

Text PortMonitorDeviceInfo::deviceName(uint32_t& status) {
  std::string text;
  status = dll_->readDeviceText(text);
  Text name = status == kLinkDone ? deviceText(text) : Text();
  // Without this a caller comparing models would take an empty name for a different printer.
  if (status == kLinkDone && name.empty()) status = kLinkFailed;  // no name is no answer
  return name;
}

bool PortMonitorDeviceInfo::hasPclXl(uint32_t& status) {
  BIDI_DATA data = nullptr;
  status = dll_->requestData(&data, kPortLanguages);
  if (status != kLinkDone) return false;
  Int32List languages;
  // The status stays that of the request. If no languages are read the list is empty and the
  // answer is a plain no.
  dll_->readInts(data, kLanguageIds, languages);
  return std::find(languages.begin(), languages.end(), static_cast<int32_t>(kPclXlLanguage)) != languages.end();
}

// Returns a link status, and out is set only together with kLinkDone.
uint32_t PortMonitorDeviceInfo::getMemory(Text& out) {
  BIDI_DATA data = nullptr;
  uint32_t status = dll_->requestData(&data, kPortMemory);
  if (status != kLinkDone) return status;
  Int32List kib;
  dll_->readInts(data, kMemoryKiB, kib);
  if (kib.empty()) return kLinkFailed;
  // Widened to 64 bits before multiplying. 4194304 KiB would be 4294967296 bytes, one more than
  // UINT32_MAX, and is therefore labelled as 4294967295 instead of wrapping to 0.
  const uint64_t bytes = static_cast<uint64_t>(static_cast<uint32_t>(kib.front())) * 1024u;
  out = AnsiToWide(memorySizeLabel(bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes)));
  return kLinkDone;
}

bool PortMonitorDeviceInfo::listTrays(DeviceTrayList& out) {
  BIDI_DATA data = nullptr;
  if (dll_->requestData(&data, kPortTrays) != kLinkDone) return false;
  Int32List trays, papers, media;
  dll_->readInts(data, kTrayCodes, trays);
  dll_->readInts(data, kPaperCodes, papers);
  dll_->readInts(data, kMediaCodes, media);
  // The three lists run in parallel and the tray codes decide the length. With three trays and two
  // papers, the third tray is still listed, with an empty paper.
  for (size_t i = 0; i < trays.size(); ++i) {
    std::string paper = i < papers.size() ? paperSizeByCode(static_cast<uint32_t>(papers[i])) : std::string();
    std::string type = i < media.size() ? mediaTypeByCode(static_cast<uint32_t>(media[i])) : std::string();
    appendTrays(out, trayNamesByCode(static_cast<uint32_t>(trays[i])), paper, type);
  }
  return true;
}

// Returns 1 when all four lists were read and 0 otherwise; nothing is appended to out in the
// second case.
int32_t PortMonitorDeviceInfo::getMediaTypes(CustomMediaTypeList& out) {
  BIDI_DATA data = nullptr;
  if (dll_->requestData(&data, kPortMediaTypes) != kLinkDone) return 0;
  std::vector<std::string> names;
  Int32List options, bases, charsets;
  if (dll_->readStrings(data, kMediaNames, names) != kLinkDone ||
      dll_->readInts(data, kMediaOptionCodes, options) != kLinkDone ||
      dll_->readInts(data, kMediaBaseCodes, bases) != kLinkDone ||
      dll_->readInts(data, kMediaCharsets, charsets) != kLinkDone)
    return 0;
  // Only rows present in all four lists are used: five names with four charsets give four media
  // types.
  const size_t count = std::min({names.size(), options.size(), bases.size(), charsets.size()});
  for (size_t i = 0; i < count; ++i) {
    CustomMediaType t;
    t.optionName = AnsiToWide(mediaTypeByCode(static_cast<uint32_t>(options[i])));
    t.baseName = AnsiToWide(mediaTypeByCode(static_cast<uint32_t>(bases[i])));
    const uint32_t id = charsetOfMibEnum(static_cast<uint32_t>(charsets[i]));
    t.displayName = boundedText(decodeDeviceText(names[i], id));
    t.number = static_cast<int32_t>(id);
    out.push_back(t);
  }
  return 1;
}

TextList PortMonitorDeviceInfo::getPluginFunctions() {
  BIDI_DATA data = nullptr;
  if (dll_->requestData(&data, kPortPlugins) != kLinkDone) return {};
  std::vector<std::string> names;
  std::vector<uint8_t> bytes;
  if (dll_->readStrings(data, kPluginNames, names) != kLinkDone) return {};
  dll_->readBytes(data, kPluginBytes, bytes);
  TextList out;
  // bytes[i] belongs to names[i], and 1 marks a function to report. If no bytes were read the loop
  // does not run and the list is empty.
  for (size_t i = 0; i < names.size() && i < bytes.size(); ++i)
    if (bytes[i] == 1) out.push_back(deviceText(names[i]));
  return out;
}

// supported is written only when the device answered, so on false the caller's value stands.
bool PortMonitorDeviceInfo::getSecurityPrint(bool& supported) {
  BIDI_DATA data = nullptr;
  if (dll_->requestData(&data, kPortSecurity) != kLinkDone) return false;
  std::vector<uint8_t> bytes;
  if (dll_->readBytes(data, kSecurityBytes, bytes) != kLinkDone || bytes.empty()) return false;
  supported = bytes.front() != 0;
  return true;
}

}  // namespace capsdb::device
