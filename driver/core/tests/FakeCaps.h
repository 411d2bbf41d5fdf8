// A capabilities client over a small item table for the metadata tests.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CapsDBIF.h"

namespace metadatatest {

// The caller owns the returned array, which must be freed with delete[], as releaseStream and
// releaseItem do.
inline char16_t* copyText(const std::u16string& text) {
  char16_t* out = new char16_t[text.size() + 1];
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return out;
}

// A capabilities client over a small item table: current values, a model
// name, items with display names and one pick-one item with options.
class FakeCaps : public CapsDBIF {
 public:
  std::map<std::u16string, std::u16string> values;
  std::map<std::u16string, std::u16string> displays;
  std::vector<std::pair<std::u16string, std::u16string>> duplexOptions;
  std::u16string model = u"Teska Sample Printer";
  // Texts and items handed out and not yet released. A test can expect 0 at the end to prove that
  // each one was given back.
  int outstanding = 0;
  // Shared by all instances and not reset by the class, so compare it with its value from before
  // the test.
  static int destroyed;
  ~FakeCaps() override { ++destroyed; }

  CdbNameRecord* getExtendDLLFileNameList() override { return nullptr; }
  CdbNameRecord* getFeatureNameList() override { return nullptr; }
  CdbNameRecord* getOptionNameList() override { return nullptr; }
  // The attribute names as a kept list (the client owns it).
  std::vector<std::u16string> attributes;
  // The nodes point into the strings of attributes. Changing that vector, or asking for the list
  // again, invalidates a list handed out earlier.
  std::vector<CdbNameRecord> attributeNodes;
  int attributeListCalls = 0;
  // Rebuilds the kept nodes on each call and counts the call, so tests can see how often the list
  // is fetched. The list is not added to outstanding, as the client keeps it.
  CdbNameRecord* getAttributeNameList() override {
    ++attributeListCalls;
    if (attributes.empty()) return nullptr;
    attributeNodes.assign(attributes.size(), CdbNameRecord{});
    for (size_t i = 0; i < attributes.size(); ++i) {
      attributeNodes[i].tag = kTagName;
      attributeNodes[i].text = &attributes[i][0];
      attributeNodes[i].next = i + 1 < attributes.size() ? &attributeNodes[i + 1] : nullptr;
    }
    return &attributeNodes[0];
  }
  char16_t* getItemCurrentValue(const char16_t* name) override {
    auto it = values.find(name);
    if (it == values.end()) return nullptr;
    ++outstanding;
    return copyText(it->second);
  }
  // "duplex" is known even without a display name, while any other name needs an entry in
  // displays. The item and its chain of options count as one outstanding object, to be returned
  // through releaseItem.
  CdbItemRecord* getItem(const char16_t* name) override {
    const std::u16string key(name);
    const bool pick = key == u"duplex";
    if (!pick && !displays.count(key)) return nullptr;
    auto* item = new CdbItemRecord{};
    item->tag = kTagItem;
    item->name = copyText(key);
    item->text = copyText(displays.count(key) ? displays[key] : u"");
    item->kind = copyText(pick ? u"pickone" : u"string");
    CdbPickOneRecord* last = nullptr;
    // For items other than "duplex" the loop runs over an empty vector, which leaves kindRecord
    // null.
    for (const auto& option : pick ? duplexOptions : decltype(duplexOptions)()) {
      auto* rec = new CdbPickOneRecord{};
      rec->name = copyText(option.first);
      rec->displayText = copyText(option.second);
      // The first record hangs on the item and each later one on its predecessor, which keeps the
      // order of duplexOptions.
      if (last)
        last->next = rec;
      else
        item->kindRecord = rec;
      last = rec;
    }
    ++outstanding;
    return item;
  }
  CdbItemStaticInfoRecord* getItemStaticInfo(const char16_t*) override { return nullptr; }
  CdbDataItemRecord* getDataItemList(const char16_t*) override { return nullptr; }
  bool releaseStream(char16_t* text) override {
    delete[] text;
    --outstanding;
    return true;
  }
  bool releaseList(void*) override { return false; }
  bool releaseItem(void* list) override {
    auto* item = static_cast<CdbItemRecord*>(list);
    for (auto* rec = static_cast<CdbPickOneRecord*>(item->kindRecord); rec;) {
      // The link is read before its record is deleted.
      auto* next = rec->next;
      delete[] rec->name;
      delete[] rec->displayText;
      delete rec;
      rec = next;
    }
    delete[] item->name;
    delete[] item->text;
    delete[] item->kind;
    delete item;
    --outstanding;
    return true;
  }
  bool releaseInfo(void* list) override { return releaseItem(list); }
  bool setItemCurrentValue(const char16_t*, const char16_t*, uint32_t) override { return false; }
  bool setMultiItemCurrentValue(const char16_t*) override { return false; }
  bool resetItemCurrentValue(const char16_t*) override { return false; }
  bool resetMultiItemCurrentValue(const char16_t*) override { return false; }
  uint32_t doUpdateNow() override { return 6; }
  // Points into model, so it is neither counted nor released, and it holds until model is changed.
  const char16_t* getModelName() override { return model.c_str(); }
};
inline int FakeCaps::destroyed = 0;

}  // namespace metadatatest
