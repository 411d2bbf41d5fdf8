// A small capabilities database module for the client's tests: range items
// for the custom paper sizes, one pick-one item, a model name that changes at
// every device update, and a record of what the client handed over.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "CapsDBDll.h"

// C linkage keeps the plain names, so a client can look the functions up in the built library by
// name; the visibility attribute exports them even in a build that hides symbols by default.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Range {
  int32_t min, max;
};

// One exists per handle: CDB_CreateObject makes it, the other exports cast the handle back to it,
// and CDB_ReleaseObject deletes it, so two handles share no values or update count.
struct Database {
  std::map<std::u16string, std::u16string> values;
  std::map<std::u16string, Range> ranges = {{u"custompapersize_width_mm", {0, 2000}},
                                            {u"custompapersize_length_mm", {10, 5000}},
                                            {u"custompapersize_width_inch", {0, 1700}},
                                            {u"custompapersize_length_inch", {0, 2000}}};
  int updates = 0;
  bool writable = false;
  std::u16string model;
};

// The trailing () zeroes the array, which supplies the terminator that memcpy leaves out: "kind"
// gets 5 units and 8 copied bytes. The result belongs to the caller and must go back through
// delete[], as both release exports do.
char16_t* copy(const std::u16string& s) {
  char16_t* t = new char16_t[s.size() + 1]();
  std::memcpy(t, s.data(), s.size() * 2);
  return t;
}

}  // namespace

FAKE_EXPORT void* CDB_CreateObject(const char16_t* model, const CDB_DataAccess_S* data, const CDB_PrinterInfoAccess_S*,
                                   const char16_t*, int32_t, int32_t, PluginIF*) {
  auto* db = new Database;
  db->model = model ? model : u"";
  // True only when an access record came in and its write member is set; a test reads it back as
  // the item "writable".
  db->writable = data && data->write;
  db->values[u"kind"] = u"plain";
  return db;
}
FAKE_EXPORT void CDB_ReleaseObject(void* h) { delete static_cast<Database*>(h); }
FAKE_EXPORT CdbNameRecord* CDB_GetExtendDLLFileNameList(void*) { return nullptr; }
FAKE_EXPORT CdbNameRecord* CDB_GetFeatureNameList(void*) { return new CdbNameRecord{kTagName, nullptr, copy(u"kind")}; }
FAKE_EXPORT CdbNameRecord* CDB_GetOptionNameList(void*) { return new CdbNameRecord{kTagName, nullptr, nullptr}; }
FAKE_EXPORT CdbNameRecord* CDB_GetAttributeNameList(void*) { return new CdbNameRecord{kTagName, nullptr, nullptr}; }
FAKE_EXPORT char16_t* CDB_GetItemCurrentValue(void* h, const char16_t* name) {
  auto* db = static_cast<Database*>(h);
  if (!name) return nullptr;
  // Answered before the map is searched, so a value stored under this name does not show here.
  if (std::u16string(name) == u"writable") return copy(db->writable ? u"yes" : u"no");
  auto it = db->values.find(name);
  return it == db->values.end() ? nullptr : copy(it->second);
}
// An unknown name still yields a record, of kind "pickone" without a kind record; only a null name
// gives null.
FAKE_EXPORT CdbItemRecord* CDB_GetItem(void* h, const char16_t* name) {
  auto* db = static_cast<Database*>(h);
  if (!name) return nullptr;
  auto* r = new CdbItemRecord{};
  r->tag = kTagItem;
  auto it = db->ranges.find(name);
  if (it != db->ranges.end()) {
    r->kind = copy(u"range");
    r->kindRecord = new CdbRangeRecord{kTagRang, it->second.min, it->second.max, 1, 1};
  } else {
    r->kind = copy(u"pickone");
  }
  return r;
}
FAKE_EXPORT CdbItemStaticInfoRecord* CDB_GetItemStaticInfo(void*, const char16_t*) { return nullptr; }
FAKE_EXPORT CdbDataItemRecord* CDB_GetDataItemList(void*, const char16_t*) { return nullptr; }
FAKE_EXPORT int32_t CDB_SetItemCurrentValue(void* h, const char16_t* name, const char16_t* value, uint32_t) {
  // Both texts must be non-null, since each is turned into a string.
  static_cast<Database*>(h)->values[name] = value;
  return 1;
}
FAKE_EXPORT void CDB_SetMultiItemCurrentValue(void* h, const char16_t* text) {
  // The text is stored unparsed, so a test can read back exactly what was handed over as the item
  // "multi".
  static_cast<Database*>(h)->values[u"multi"] = text;
}
FAKE_EXPORT void CDB_ResetItemCurrentValue(void* h, const char16_t* name) {
  static_cast<Database*>(h)->values.erase(name);
}
FAKE_EXPORT void CDB_ResetMultiItemCurrentValue(void*, const char16_t*) {}
FAKE_EXPORT int32_t CDB_DoUpdateNow(void* h) {
  ++static_cast<Database*>(h)->updates;
  return 0;
}
FAKE_EXPORT char16_t* CDB_GetModelName(void* h) {
  auto* db = static_cast<Database*>(h);
  // The count becomes one character: "Model 0" at first, "Model 3" after three updates. It is a
  // digit for counts up to 9.
  return copy(u"Model " + std::u16string(1, char16_t(u'0' + db->updates)));
}
FAKE_EXPORT void CDB_ReleaseList(void* list) {
  if (!list) return;
  // The first 32 bits tell the record types apart, so the tag must stay their first member. One
  // node is freed and no next link is followed, which suits the single-node lists made above.
  const uint32_t tag = *static_cast<uint32_t*>(list);
  if (tag == kTagName) {
    auto* n = static_cast<CdbNameRecord*>(list);
    delete[] n->text;
    delete n;
  } else if (tag == kTagItem) {
    auto* r = static_cast<CdbItemRecord*>(list);
    // The kind text decides whether a range record hangs here, so it must be read before it is
    // deleted.
    if (r->kind && std::u16string(r->kind) == u"range") delete static_cast<CdbRangeRecord*>(r->kindRecord);
    delete[] r->kind;
    delete r;
  }
}
FAKE_EXPORT void CDB_ReleaseStream(char16_t* text) { delete[] text; }
