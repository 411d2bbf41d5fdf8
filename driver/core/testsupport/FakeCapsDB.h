// A capabilities database client for tests: items with a kind, options with
// data texts, range limits and current values; records are built on demand
// and counted until released.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CapsDBIF.h"
#include "JsonHelper.h"
#include "StringUtil.h"

// Tests fill the items, then pass the object on as a CapsDBIF. Records are built afresh from the
// items at each request, so one handed out earlier does not follow later changes. When every
// counted record and text has been released once, outstanding is back at 0.
class FakeCapsDB : public CapsDBIF {
 public:
  struct Option {
    std::u16string name;
    std::vector<std::u16string> data;
  };
  struct Item {
    std::u16string kind;  // "pickone", "range", "string"
    std::vector<Option> options;
    // For the kind "string" min and max are the length limits instead; magnification is used by
    // ranges alone.
    int32_t min = 0, max = 0, magnification = 1;
    std::u16string value;
    bool hasValue = false;
  };

  ~FakeCapsDB() override {
    // This runs before the members are destroyed, so the texts the records point to still exist
    // while the records are deleted.
    for (auto& f : cleanup_) f();
  }

  std::map<std::u16string, Item> items;
  int outstanding = 0;  // records and texts handed out and not yet released
  std::vector<std::u16string> setCalls;

  Item& pickOne(const std::u16string& name, std::vector<Option> options) {
    // Creates the item or changes the one there, leaving a value set earlier in place. The
    // returned reference survives later additions, because a std::map does not move its elements.
    Item& i = items[name];
    i.kind = u"pickone";
    i.options = std::move(options);
    return i;
  }
  Item& range(const std::u16string& name, int32_t min, int32_t max, int32_t magnification = 1) {
    Item& i = items[name];
    i.kind = u"range";
    i.min = min;
    i.max = max;
    i.magnification = magnification;
    return i;
  }
  void setValue(const std::u16string& name, const std::u16string& value) {
    // An unknown name creates an item with an empty kind; getItem then answers a record for it
    // without a kind record.
    items[name].value = value;
    items[name].hasValue = true;
  }

  std::vector<std::u16string> features, attributes, options;
  // When false, the feature, option and attribute lists come back null; an empty list comes back
  // as its nameless first node instead.
  bool listsAvailable = true;

  CdbNameRecord* getExtendDLLFileNameList() override { return nullptr; }
  CdbNameRecord* getFeatureNameList() override { return names(features); }
  CdbNameRecord* getOptionNameList() override { return names(options); }
  CdbNameRecord* getAttributeNameList() override { return names(attributes); }

  char16_t* getItemCurrentValue(const char16_t* name) override {
    auto it = items.find(name);
    // hasValue separates an item without a value, which gives null, from one set to an empty text,
    // which gives an empty string.
    if (it == items.end() || !it->second.hasValue) return nullptr;
    return text(it->second.value);
  }

  CdbItemRecord* getItem(const char16_t* name) override {
    auto it = items.find(name);
    if (it == items.end()) return nullptr;
    const Item& item = it->second;
    auto* r = keep(new CdbItemRecord{});
    // Counted once for the whole record, whatever hangs below it, so a single release balances it.
    ++outstanding;
    r->tag = kTagItem;
    r->name = own(name);
    r->kind = own(item.kind);
    if (item.hasValue) r->currentValue = own(item.value);
    if (item.kind == u"range") {
      auto* g = keep(new CdbRangeRecord{kTagRang, item.min, item.max, 1, item.magnification});
      r->kindRecord = g;
    } else if (item.kind == u"string") {
      auto* s = keep(new CdbStringRecord{});
      s->tag = kTagStrn;
      s->minLength = item.min;
      s->maxLength = item.max;
      r->kindRecord = s;
    } else if (item.kind == u"pickone") {
      // The link is the slot the next record goes into: first kindRecord, seen as a pick-one
      // pointer, then each record's next. Options A and B give kindRecord = A, A.next = B and
      // B.next = null. Without options kindRecord stays null and the count is 0.
      CdbPickOneRecord** link = reinterpret_cast<CdbPickOneRecord**>(&r->kindRecord);
      for (const Option& o : item.options) {
        auto* p = keep(new CdbPickOneRecord{});
        p->tag = kTagPick;
        p->name = own(o.name);
        p->dataValues = values(o.data);
        *link = p;
        link = &p->next;
      }
      r->optionCount = static_cast<int32_t>(item.options.size());
    }
    return r;
  }

  CdbItemStaticInfoRecord* getItemStaticInfo(const char16_t* name) override {
    auto it = items.find(name);
    if (it == items.end()) return nullptr;
    auto* r = keep(new CdbItemStaticInfoRecord{});
    // One count covers the options and data values too, as in getItem.
    ++outstanding;
    r->tag = kTagItin;
    r->name = own(name);
    r->kind = own(it->second.kind);
    CdbPickOneElementRecord** link = &r->options;
    if (it->second.kind == u"pickone") {
      for (const Option& o : it->second.options) {
        auto* p = keep(new CdbPickOneElementRecord{});
        p->tag = kTagPoei;
        p->name = own(o.name);
        p->dataValues = values(o.data);
        *link = p;
        link = &p->next;
      }
    }
    return r;
  }

  CdbDataItemRecord* getDataItemList(const char16_t*) override { return nullptr; }

  bool releaseStream(char16_t* t) override {
    if (!t) return false;
    // The pointer is not looked up, so a second release of the same text lowers the count again:
    // one text released twice leaves -1, which a test can detect.
    --outstanding;
    return true;
  }
  bool releaseList(void* list) override {
    if (!list) return false;
    --outstanding;
    return true;
  }
  bool releaseItem(void* list) override { return releaseList(list); }
  bool releaseInfo(void* list) override { return releaseList(list); }

  bool setItemCurrentValue(const char16_t* name, const char16_t* value, uint32_t) override {
    // The call is logged as "name=value" before the value changes, so setCalls keeps the order of
    // the calls. An unknown name becomes a new item through setValue.
    setCalls.push_back(std::u16string(name) + u"=" + value);
    setValue(name, value);
    return true;
  }
  // Without the optional export the call fails and changes nothing.
  bool multiAvailable = true;
  int multiCalls = 0;
  bool setMultiItemCurrentValue(const char16_t* text) override {
    if (!multiAvailable) return false;
    // Counted before the text is parsed, so text that is not a JSON object still counts and still
    // answers true. Of {"a":"1","b":2} only a is set, as b is not a string. These changes do not
    // appear in setCalls.
    ++multiCalls;
    Json::Value root;
    std::string errors;
    if (JsonParseText(WideToUtf8(text), root, errors) && root.isObject())
      for (const std::string& n : root.getMemberNames())
        if (root[n].isString()) setValue(Utf8ToWide(n), Utf8ToWide(root[n].asString()));
    return true;
  }
  // Both resets report success but leave the stored values as they are.
  bool resetItemCurrentValue(const char16_t*) override { return true; }
  bool resetMultiItemCurrentValue(const char16_t*) override { return true; }
  uint32_t doUpdateNow() override { return 0; }
  const char16_t* getModelName() override { return u"Sample"; }

 private:
  // Texts and records live until the fake is destroyed; release only counts.
  char16_t* own(const std::u16string& s) {
    // Each string has its own allocation, so the pointers handed out stay valid when the vector
    // grows. Strings held directly in the vector would move, and short ones carry their characters
    // inside themselves. For an empty text the returned address is that of the terminator.
    texts_.push_back(std::make_unique<std::u16string>(s));
    return &(*texts_.back())[0];
  }
  char16_t* text(const std::u16string& s) {
    ++outstanding;
    return own(s);
  }
  // Kept by the client: not counted.
  CdbNameRecord* names(const std::vector<std::u16string>& list) {
    if (!listsAvailable) return nullptr;
    CdbNameRecord* first = keep(new CdbNameRecord{kTagName, nullptr, nullptr});  // a nameless node
    // Names are chained behind the nameless node, so X and Y give three nodes: nameless, X, Y.
    CdbNameRecord** link = &first->next;
    for (const std::u16string& n : list) {
      auto* r = keep(new CdbNameRecord{kTagName, nullptr, own(n)});
      *link = r;
      link = &r->next;
    }
    return first;
  }
  CdbDataValueRecord* values(const std::vector<std::u16string>& data) {
    // Stays null when the option has no data texts; otherwise it is the first of a chain in the
    // order of the data.
    CdbDataValueRecord* first = nullptr;
    CdbDataValueRecord** link = &first;
    for (const std::u16string& d : data) {
      auto* v = keep(new CdbDataValueRecord{});
      v->tag = kTagDtvl;
      v->text = own(d);
      *link = v;
      link = &v->next;
    }
    return first;
  }
  std::vector<std::unique_ptr<std::u16string>> texts_;
  template <typename T>
  T* keep(T* p) {
    // The lambda remembers the record's real type, so one list of plain functions can delete
    // records of different types.
    cleanup_.emplace_back([p] { delete p; });
    return p;
  }
  std::vector<std::function<void()>> cleanup_;
};
