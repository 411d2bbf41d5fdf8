// A page description as tesnav-print reads it: parsed with its nesting
// limit and checked value by value; a description the checks pass is then
// walked as the host walks it (every value read with the type it was
// checked for), which must not throw. The same text read as a page the
// quick way must be a page the whole reading takes, with as many items.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DescriptionReader.h"
#include "PageItemsReader.h"

namespace {

void walk(const Json::Value& doc) {
  (void)doc.get("name", "").asString();
  for (const auto& name : doc["settings"].getMemberNames()) (void)doc["settings"][name].asString();
  (void)(doc.isMember("repeat") ? doc["repeat"].asUInt() : 1u);
  for (const auto& page : doc["pages"])
    for (const auto& item : page["items"]) {
      (void)item["type"].asString();
      (void)item["text"].asString();
      (void)item["x"].asDouble();
      (void)item.get("size", 12.0).asDouble();
      (void)item.get("bold", false).asBool();
      for (const auto& p : item["points"]) (void)(p[0].asDouble() + p[1].asDouble());
      for (Json::ArrayIndex i = 0; i < item["rect"].size(); ++i) (void)item["rect"][i].asDouble();
      (void)item["fill"]["pattern"].asString();
      (void)item["stroke"].get("width", 1.0).asDouble();
      for (const auto& r : item["clip"]["rects"]) (void)r[3].asDouble();
    }
}

void quickAsWhole(const char* begin, const char* end) {
  PageItems quick, whole;
  std::string why;
  if (!readPageItems(begin, end, quick)) return;
  if (!readPageWhole(begin, end, 0, whole, why) || whole.items().size() != quick.items().size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quickAsWhole(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
  Json::Value doc;
  std::string why;
  if (!parseDescription(std::string(reinterpret_cast<const char*>(data), size), doc, why)) return 0;
  if (!checkDescription(doc, why)) return 0;
  walk(doc);
  return 0;
}
