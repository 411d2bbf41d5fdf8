/*
 * Looks up a job command, a PDL command and two log numbers by media type name. The first lookup
 * goes through ensureLoaded(), which has BinaryCacheFile fill buffer_: build() turns the JSON
 * source into a binary table, and parse() reads such a table into parallel columns. One index then
 * stands for the same entry in each column. The two functions must agree on the order of the
 * table, so a change in one needs the same change in the other. The getters catch exceptions and
 * report failure as null or false.
 */
#include "MediaTypeDB.h"

#include <json/json.h>

#include "BinaryCacheFile.h"
#include "JsonHelper.h"

namespace {
constexpr char16_t kSource[] = u"metadata/config/mediatype_information.json";
constexpr char16_t kCacheName[] = u"mediatype_information.dat";
// Lookups count with 16 bits.
constexpr uint64_t kMostEntries = 65535;
}  // namespace

MediaTypeDB::MediaTypeDB(HMODULE module, void* moduleLock, PrinterHandle* printer, int32_t controllerPlatform)
    : module_(module), moduleLock_(moduleLock), printer_(printer), controllerPlatform_(controllerPlatform) {}

MediaTypeDB::~MediaTypeDB() = default;

MediaTypeDB* MediaTypeDB::create(HMODULE module, void* moduleLock, PrinterHandle* printer, int32_t controllerPlatform) {
  try {
    return new MediaTypeDB(module, moduleLock, printer, controllerPlatform);
  } catch (...) {
    return nullptr;  // "Bad Allocation : MediaTypeDB."
  }
}

void MediaTypeDB::setControllerPlatform(int32_t flag) { controllerPlatform_ = flag; }

// After a failure loaded_ stays false, so the next lookup tries the whole load again.
bool MediaTypeDB::ensureLoaded() {
  if (loaded_) return true;
  const BinaryCacheFile::TableSource source{module_, moduleLock_, printer_, kSource, kCacheName, true};
  loaded_ = BinaryCacheFile::loadOrBuild(
      source, buffer_, [this] { return parse(); }, [this](const std::vector<uint8_t>& json) { return build(json); });
  return loaded_;
}

// The columns are emptied together because the getters use the index from find() on them without a
// range check of their own.
void MediaTypeDB::dropEntries() {
  names_.clear();
  jobCommands_.clear();
  pdlCommands_.clear();
  firstLogIds_.clear();
  secondLogIds_.clear();
}

bool MediaTypeDB::parse() {
  bool ok = false;
  try {
    ok = [this] {
      // The count is checked before it sizes a column. With 100 bytes left, for example, at most
      // 100 / 20 = 5 entries can follow, so a damaged count cannot ask for a huge allocation.
      uint64_t count = 0;
      // Three strings of at least four bytes and eight bytes of numbers per entry.
      if (!buffer_.readValue(count) || count > kMostEntries || count > buffer_.remaining() / 20) return false;
      const size_t n = static_cast<size_t>(count);
      // The table holds whole columns: the names of all entries, then their job commands, then
      // their PDL commands. Only the numbers are stored in pairs per entry.
      for (auto* column : {&names_, &jobCommands_, &pdlCommands_}) {
        column->assign(n, nullptr);
        for (auto& text : *column)
          if (!(text = buffer_.readString())) return false;
      }
      firstLogIds_.assign(n, 0);
      secondLogIds_.assign(n, 0);
      for (size_t i = 0; i < n; ++i)
        if (!buffer_.readValue(firstLogIds_[i]) || !buffer_.readValue(secondLogIds_[i])) return false;
      // Bytes left over mean the table does not have the layout that build() writes, so it is
      // refused.
      return buffer_.remaining() == 0;
    }();
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    // The text pointers came from buffer_, so they go before its bytes are cleared.
    dropEntries();
    buffer_.clear();
  }
  return ok;
}

bool MediaTypeDB::build(const std::vector<uint8_t>& source) {
  Json::Value root;
  std::string errors;
  // A broken source fails silently: no message box here.
  if (!JsonParseText(JsonTextFromBytes(source), root, errors)) return false;
  // "mediatype_information 's format is illegal."
  if (!root.isObject() || root.size() != 1 || !root.isMember("common")) return false;
  const Json::Value& common = root["common"];
  const std::vector<std::u16string> names = JsonGetMemberNamesAt(common, u"");
  // This is the limit that parse() applies; a longer table would be written here and then refused
  // there.
  if (names.size() > kMostEntries) return false;

  buffer_.reserve(8192);
  const uint64_t count = names.size();
  buffer_.appendQword(&count);
  for (const auto& name : names)
    if (!buffer_.writeString(name)) return false;
  for (const char16_t* key : {u".%.jobcmd", u".%.pdlcmd"})
    for (const auto& name : names)
      if (!buffer_.writeString(JsonGetStringAt(common, key, {name}))) return false;
  // Two numbers for every entry, so that the loader's reading always matches
  // (0 where "logid" does not hold that integer).
  for (const auto& name : names) {
    int32_t ids[2] = {0, 0};
    const Json::Value* logid = JsonResolve(common, u".%.logid", {name});
    if (logid && logid->isArray()) {
      // Elements that are not integers are passed over without using up a place: [7, "x", 9] gives
      // 7 and 9, and [7] gives 7 and 0.
      Json::ArrayIndex taken = 0;
      for (const Json::Value& element : *logid) {
        if (taken == 2) break;
        if (element.isInt()) ids[taken++] = element.asInt();
      }
    }
    buffer_.appendDword(&ids[0]);
    buffer_.appendDword(&ids[1]);
  }
  return true;
}

// Compares names exactly, including case, and returns -1 when there is no match. The index fits 32
// bits because parse() admits at most 65535 entries.
int32_t MediaTypeDB::find(const char16_t* name) const {
  const std::u16string_view wanted(name);
  for (size_t i = 0; i < names_.size(); ++i)
    if (std::u16string_view(names_[i]) == wanted) return static_cast<int32_t>(i);
  return -1;
}

// The pointer returned is the one parse() stored, so the caller does not own it. Null stands for a
// null name, a failed load or an unknown name alike.
const char16_t* MediaTypeDB::getJobCommand(const char16_t* name) {
  if (!name) return nullptr;
  try {
    if (!ensureLoaded()) return nullptr;
    const int32_t i = find(name);
    return i < 0 ? nullptr : jobCommands_[i];
  } catch (...) {
    return nullptr;
  }
}

const char16_t* MediaTypeDB::getPdlCommand(const char16_t* name) {
  if (!name) return nullptr;
  try {
    if (!ensureLoaded()) return nullptr;
    const int32_t i = find(name);
    return i < 0 ? nullptr : pdlCommands_[i];
  } catch (...) {
    return nullptr;
  }
}

// The outputs are written only on success; on false they keep what the caller had in them.
bool MediaTypeDB::getLogIds(const char16_t* name, int32_t* first, int32_t* second) {
  if (!name || !first || !second) return false;
  try {
    if (!ensureLoaded()) return false;
    const int32_t i = find(name);
    if (i < 0) return false;
    *first = firstLogIds_[i];
    *second = secondLogIds_[i];
    return true;
  } catch (...) {
    return false;
  }
}
