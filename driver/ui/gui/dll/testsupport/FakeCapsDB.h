// A capabilities database for the GUI's tests: items by name with their
// kind and limits, the calls it received, and the records still handed out.
#pragma once
#include <json/json.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CapsDBIF.h"
#include "MetaDataIF.h"
#include "StringUtil.h"

// The kind text decides which record getItem hangs on kindRecord. Fill options for pick-one items
// only, since kindRecord holds either the chain of options or a single limits record.
struct FakeItem {
  // Needed so that items[name] can create an entry before its fields are set.
  FakeItem() = default;
  FakeItem(std::u16string k, std::u16string c, std::u16string d, uint32_t off = 0, int32_t min = 0, int32_t max = 0,
           bool check = false)
      : kind(std::move(k)),
        current(std::move(c)),
        defaultValue(std::move(d)),
        disabled(off),
        minLength(min),
        maxLength(max),
        lengthCheck(check) {}
  std::u16string kind = u"pickone";
  std::u16string current;
  std::u16string defaultValue;
  uint32_t disabled = 0;
  int32_t minLength = 0;
  int32_t maxLength = 0;
  bool lengthCheck = false;
  std::vector<std::u16string> options;  // pick-one options, in order
  // Matched by name against options: an option in neither set gets 0 for both flags, and a name
  // that is not in options has no effect.
  std::set<std::u16string> unavailable;
  std::set<std::u16string> lockedOptions;
  uint32_t hidden = 0;
  uint32_t locked = 0;
  std::u16string charType;    // string items
  int32_t magnification = 1;  // range items: minLength..maxLength are the limits
  std::u16string columns;     // table items: the column definition; minLength..maxLength rows
  // Looked at by setItemCurrentValue; the multi-item setter and the resets ignore it.
  bool refuseValues = false;  // every new value is refused
};

// Records from getItem belong to the caller until released, while name lists stay here and last
// until the same getter is called again or the database is destroyed.
class FakeCapsDB : public CapsDBIF {
 public:
  std::map<std::u16string, FakeItem> items;
  // Setters log before they look at the item, so refused and unknown names appear here too.
  std::vector<std::string> calls;  // "set name=value", "multi <text>", "reset name", "resetmulti <text>", "update"
  std::u16string modelName = u"Teska Sample Printer";
  std::vector<std::u16string> optionNames;

  // Frees what was never released, so a leak shows in outstanding() and has to be checked before
  // this runs.
  ~FakeCapsDB() override {
    for (auto* record : outstanding_) freeRecord(record);
    freeNames();
    freeList(optionList_);
  }
  size_t outstanding() const { return outstanding_.size(); }

  CdbNameRecord* getExtendDLLFileNameList() override { return nullptr; }
  // Every item's name (the list stays the database's).
  CdbNameRecord* getFeatureNameList() override {
    freeNames();
    // Each new node goes in front of the list, so walking backwards gives ascending names: c, b, a
    // are added and a, b, c are read.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      names_ = new CdbNameRecord{kTagName, names_, copy(it->first)};
    return names_;
  }
  // The names of optionNames, in order (the list stays the database's).
  CdbNameRecord* getOptionNameList() override {
    freeList(optionList_);
    // Backwards for the same reason, but here the result is the order the test gave, not a sorted
    // one.
    for (auto it = optionNames.rbegin(); it != optionNames.rend(); ++it)
      optionList_ = new CdbNameRecord{kTagName, optionList_, copy(*it)};
    return optionList_;
  }
  CdbNameRecord* getAttributeNameList() override { return nullptr; }
  char16_t* getItemCurrentValue(const char16_t*) override { return nullptr; }
  // An unknown name gives null and leaves nothing to release. Each successful call makes a new
  // record with its own text copies, so asking twice needs two releases, and later changes to
  // items do not reach a record already handed out.
  CdbItemRecord* getItem(const char16_t* name) override {
    const auto found = items.find(name);
    if (found == items.end()) return nullptr;
    auto* record = new CdbItemRecord{};
    record->name = copy(found->first);
    record->currentValue = copy(found->second.current);
    record->defaultValue = copy(found->second.defaultValue);
    record->kind = copy(found->second.kind);
    record->disabled = found->second.disabled;
    record->hidden = found->second.hidden;
    record->locked = found->second.locked;
    // Points at the last option's next field, so options are appended in order. It starts null
    // because the first one goes into the untyped kindRecord instead.
    CdbPickOneRecord** next = nullptr;
    for (const std::u16string& option : found->second.options) {
      auto* pick = new CdbPickOneRecord{};
      pick->tag = kTagPick;
      pick->name = copy(option);
      pick->disabled = found->second.unavailable.count(option) ? 1 : 0;
      pick->locked = found->second.lockedOptions.count(option) ? 1 : 0;
      if (!next)
        record->kindRecord = pick;
      else
        *next = pick;
      next = &pick->next;
    }
    if (found->second.kind == u"string") {
      auto* limits = new CdbStringRecord{};
      limits->minLength = found->second.minLength;
      limits->maxLength = found->second.maxLength;
      limits->required = found->second.lengthCheck ? 1 : 0;
      limits->charType = copy(found->second.charType);
      record->kindRecord = limits;
    }
    // For example, FakeItem(u"range", u"1", u"1", 0, 1, 99) gives limits 1 and 99 with
    // magnification 1.
    if (found->second.kind == u"range")
      record->kindRecord =
          new CdbRangeRecord{0, found->second.minLength, found->second.maxLength, 1, found->second.magnification};
    // The column text is copied because freeRecord deletes it along with the table record.
    if (found->second.kind == u"table")
      record->kindRecord = new CdbTableRecord{kTagTabl, copy(found->second.columns), found->second.minLength,
                                              found->second.maxLength, 0};
    outstanding_.insert(record);
    return record;
  }
  CdbItemStaticInfoRecord* getItemStaticInfo(const char16_t*) override { return nullptr; }
  CdbDataItemRecord* getDataItemList(const char16_t*) override { return nullptr; }
  bool releaseStream(char16_t*) override { return true; }
  // The address is looked up before anything is read through it, so a second release or a foreign
  // pointer is counted and refused without being touched. Name lists are not in the set, so
  // passing one here counts as a bad release.
  bool releaseList(void* list) override {
    auto* record = static_cast<CdbItemRecord*>(list);
    if (!outstanding_.erase(record)) {
      ++badReleases;
      return false;
    }
    freeRecord(record);
    return true;
  }
  bool releaseItem(void* list) override { return releaseList(list); }
  bool releaseInfo(void* list) override { return releaseList(list); }
  // Both pointers are made into strings, so neither may be null.
  bool setItemCurrentValue(const char16_t* name, const char16_t* value, uint32_t) override {
    calls.push_back("set " + WideToUtf8(name) + "=" + WideToUtf8(value));
    auto found = items.find(name);
    if (found == items.end() || found->second.refuseValues) return false;
    found->second.current = value;
    return true;
  }
  // Takes a JSON object of names and values. {"duplex":"long","nosuch":"x"} sets duplex, passes
  // over nosuch and still returns true; text that does not parse, or is not an object, changes
  // nothing and returns false.
  bool setMultiItemCurrentValue(const char16_t* text) override {
    calls.push_back("multi " + WideToUtf8(text));
    Json::Value values;
    if (!Json::Reader().parse(WideToUtf8(text), values) || !values.isObject()) return false;
    // The count check keeps operator[] from creating items the test never defined.
    for (const std::string& name : values.getMemberNames())
      if (items.count(Utf8ToWide(name))) items[Utf8ToWide(name)].current = Utf8ToWide(values[name].asString());
    return true;
  }
  bool resetItemCurrentValue(const char16_t* name) override {
    calls.push_back("reset " + WideToUtf8(name));
    auto found = items.find(name);
    if (found != items.end()) found->second.current = found->second.defaultValue;
    return found != items.end();
  }
  // Records the call and leaves the items' values as they were.
  bool resetMultiItemCurrentValue(const char16_t* text) override {
    calls.push_back("resetmulti " + WideToUtf8(text));
    return true;
  }
  uint32_t doUpdateNow() override {
    calls.push_back("update");
    return 1;
  }
  // The pointer is into modelName and holds until that string is changed.
  const char16_t* getModelName() override { return modelName.c_str(); }

  int badReleases = 0;

 private:
  // Allocates with new[], so each copy must go back through delete[]. Empty text gives an array
  // holding just the terminator, not null.
  static char16_t* copy(const std::u16string& text) {
    auto* out = new char16_t[text.size() + 1];
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return out;
  }
  // Goes by the record's own kind text, not the item's, so a test may change or erase the item
  // while the record is out. The kind is therefore deleted after kindRecord. Any kind other than
  // range, table or string is freed as a chain of options, which may be empty.
  static void freeRecord(CdbItemRecord* record) {
    delete[] record->name;
    delete[] record->currentValue;
    delete[] record->defaultValue;
    if (record->kind && std::u16string(record->kind) == u"range") {
      delete static_cast<CdbRangeRecord*>(record->kindRecord);
    } else if (record->kind && std::u16string(record->kind) == u"table") {
      delete[] static_cast<CdbTableRecord*>(record->kindRecord)->columns;
      delete static_cast<CdbTableRecord*>(record->kindRecord);
    } else if (record->kind && std::u16string(record->kind) == u"string") {
      delete[] static_cast<CdbStringRecord*>(record->kindRecord)->charType;
      delete static_cast<CdbStringRecord*>(record->kindRecord);
    } else {
      for (auto* pick = static_cast<CdbPickOneRecord*>(record->kindRecord); pick;) {
        auto* next = pick->next;
        delete[] pick->name;
        delete pick;
        pick = next;
      }
    }
    delete[] record->kind;
    delete record;
  }
  void freeNames() {
    while (names_) {
      auto* next = names_->next;
      delete[] names_->text;
      delete names_;
      names_ = next;
    }
  }
  // Takes the head by reference and leaves it null, so a getter can start building again from an
  // empty list.
  static void freeList(CdbNameRecord*& list) {
    while (list) {
      auto* next = list->next;
      delete[] list->text;
      delete list;
      list = next;
    }
  }
  CdbNameRecord* names_ = nullptr;
  CdbNameRecord* optionList_ = nullptr;
  // Held by address, which is what lets releaseList tell its own records from others.
  std::set<CdbItemRecord*> outstanding_;
};

// A metadata interface over the fake database; the other databases are the
// test's to give (null by default).
class FakeMetaData : public MetaDataIF {
 public:
  // The database is not owned and must outlive this object.
  explicit FakeMetaData(CapsDBIF* caps) : caps_(caps) {}
  // The index is ignored: every caller gets the same database.
  CapsDBIF* getCapsDB(int32_t) override { return caps_; }
  LangDB* getLangDB(int32_t) override { return lang; }
  PaperDB* getPaperDB() override { return paper; }
  DeviceDBIF* getDeviceDB() override { return nullptr; }
  HelpDB* getHelpDB() override { return help; }
  MediaTypeDB* getMediaTypeDB() override { return nullptr; }
  PluginIF* getPluginFolder(int32_t) override { return nullptr; }

  // Plain pointers the test sets and keeps alive; nothing here deletes them.
  LangDB* lang = nullptr;
  PaperDB* paper = nullptr;
  HelpDB* help = nullptr;

 private:
  CapsDBIF* caps_;
};
