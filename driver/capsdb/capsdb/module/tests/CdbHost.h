// A host of tesnavcd for the tests: the module loaded from the driver folder
// and its exports looked up by name, printer data and printer information
// behind the callback records, and a plug-in folder that records its calls.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CdbExports.h"
#include "PluginIF.h"
#include "PluginItems.h"
#include "StringUtil.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace cdbtest {

using Bytes = std::vector<uint8_t>;
using Text = std::u16string;

inline const Text kModel = u"Teska Sample Printer";

template <typename F>
F procOf(HMODULE module, const char* name) {
  // The step through void* avoids the warning some compilers give for a direct cast between unlike
  // function types. A missing export gives null, which complete() detects later.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loads the module once and keeps its exports as typed pointers. They stay null if loading or a
// lookup fails, so complete() has to be checked before the first call.
struct Cdb {
  HMODULE module = nullptr;
  CDB_CreateObjectFn create = nullptr;
  CDB_ReleaseObjectFn release = nullptr;
  CDB_GetNameListFn extendNames = nullptr, featureNames = nullptr, optionNames = nullptr, attributeNames = nullptr;
  CDB_GetItemFn getItem = nullptr;
  CDB_GetItemCurrentValueFn getValue = nullptr;
  CDB_GetItemStaticInfoFn getStaticInfo = nullptr;
  CDB_GetDataItemListFn getDataItems = nullptr;
  CDB_GetModelNameFn getModelName = nullptr;
  CDB_SetItemCurrentValueFn setValue = nullptr;
  CDB_MultiItemFn setMulti = nullptr, resetMulti = nullptr;
  CDB_ResetItemCurrentValueFn resetValue = nullptr;
  CDB_DoUpdateNowFn updateNow = nullptr;
  CDB_ReleaseListFn releaseList = nullptr;
  CDB_ReleaseStreamFn releaseStream = nullptr;

  Cdb() {
    std::u16string path = tesnav::windowsPath(tesnav::testing::driverFolder() + "/tesnavcd.dll");
    // With this flag and a full path, Windows looks for the DLLs the module depends on in the
    // module's own folder rather than in that of the test program.
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return;
    create = procOf<CDB_CreateObjectFn>(module, "CDB_CreateObject");
    release = procOf<CDB_ReleaseObjectFn>(module, "CDB_ReleaseObject");
    extendNames = procOf<CDB_GetNameListFn>(module, "CDB_GetExtendDLLFileNameList");
    featureNames = procOf<CDB_GetNameListFn>(module, "CDB_GetFeatureNameList");
    optionNames = procOf<CDB_GetNameListFn>(module, "CDB_GetOptionNameList");
    attributeNames = procOf<CDB_GetNameListFn>(module, "CDB_GetAttributeNameList");
    getItem = procOf<CDB_GetItemFn>(module, "CDB_GetItem");
    getValue = procOf<CDB_GetItemCurrentValueFn>(module, "CDB_GetItemCurrentValue");
    getStaticInfo = procOf<CDB_GetItemStaticInfoFn>(module, "CDB_GetItemStaticInfo");
    getDataItems = procOf<CDB_GetDataItemListFn>(module, "CDB_GetDataItemList");
    getModelName = procOf<CDB_GetModelNameFn>(module, "CDB_GetModelName");
    setValue = procOf<CDB_SetItemCurrentValueFn>(module, "CDB_SetItemCurrentValue");
    setMulti = procOf<CDB_MultiItemFn>(module, "CDB_SetMultiItemCurrentValue");
    resetMulti = procOf<CDB_MultiItemFn>(module, "CDB_ResetMultiItemCurrentValue");
    resetValue = procOf<CDB_ResetItemCurrentValueFn>(module, "CDB_ResetItemCurrentValue");
    updateNow = procOf<CDB_DoUpdateNowFn>(module, "CDB_DoUpdateNow");
    releaseList = procOf<CDB_ReleaseListFn>(module, "CDB_ReleaseList");
    releaseStream = procOf<CDB_ReleaseStreamFn>(module, "CDB_ReleaseStream");
  }
  ~Cdb() {
    // Unloading makes the function pointers invalid, so objects and records have to be released
    // before this runs.
    if (module) FreeLibrary(module);
  }
  bool complete() const {
    return create && release && extendNames && featureNames && optionNames && attributeNames && getItem && getValue &&
           getStaticInfo && getDataItems && getModelName && setValue && setMulti && resetMulti && resetValue &&
           updateNow && releaseList && releaseStream;
  }

  // A copy of the current value ("<null>" for a null answer); the module's text is released.
  std::string value(void* h, const char16_t* name) const {
    char16_t* text = getValue(h, name);
    if (!text) return "<null>";
    std::string copy = WideToUtf8(std::u16string(text));
    releaseStream(text);
    return copy;
  }
  // Copies the texts and checks the tag of each record, then releases the chain once through its
  // head. A null list gives an empty vector.
  std::vector<std::string> names(CDB_GetNameListFn list, void* h) const {
    std::vector<std::string> out;
    CdbNameRecord* head = list(h);
    for (CdbNameRecord* r = head; r; r = r->next) {
      EXPECT_EQ(r->tag, kTagName);
      out.push_back(WideToUtf8(std::u16string(r->text)));
    }
    releaseList(head);
    return out;
  }
};

// Printer data of one printer behind CDB_DataAccess_S.
struct PrinterData {
  std::map<Text, Bytes> values;
  // Counts every call of read(), including size queries and names that are not stored.
  int reads = 0;

  // Answers in two steps: a null or short buffer gets 0 and the size needed, a large enough one
  // gets the bytes and 1. For a value of 12 bytes and a buffer of 8, needed becomes 12 and the
  // buffer is not touched. An unknown name reports size 0.
  static int32_t read(void* ctx, const char16_t* name, void* buffer, uint32_t size, uint32_t* needed) {
    auto* self = static_cast<PrinterData*>(ctx);
    ++self->reads;
    auto it = self->values.find(name);
    if (it == self->values.end()) {
      if (needed) *needed = 0;
      return 0;
    }
    if (needed) *needed = uint32_t(it->second.size());
    if (!buffer || size < it->second.size()) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(buffer));
    return 1;
  }
  static int32_t write(void* ctx, const char16_t* name, const void* data, uint32_t size) {
    auto* self = static_cast<PrinterData*>(ctx);
    auto* p = static_cast<const uint8_t*>(data);
    // Copies the caller's bytes and replaces an earlier value of the same name.
    self->values[name] = Bytes(p, p + size);
    return 1;
  }
  // The record carries the address of this object as context, so the object must stay in place
  // while the module can still call back.
  CDB_DataAccess_S record() { return {this, &PrinterData::read, &PrinterData::write}; }
  // Stores the bytes without a terminator, unlike putWide().
  void putText(const Text& name, const std::string& utf8) { values[name] = Bytes(utf8.begin(), utf8.end()); }
  // Stores the units low byte first and ends them with a zero unit: "A" becomes 41 00 00 00 in
  // hex.
  void putWide(const Text& name, const Text& text) {
    Bytes b;
    for (char16_t c : text) {
      b.push_back(uint8_t(c & 0xFF));
      b.push_back(uint8_t(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
    values[name] = b;
  }
};

// Printer information behind CDB_PrinterInfoAccess_S; counts the frees.
struct PrinterInfo {
  Text driverName = u"Teska PCL6 Driver";
  int frees = 0;
  // Hands out a fresh array that the receiver must give back through release(), which uses the
  // matching delete[].
  static char16_t* driver(void* ctx) {
    auto* self = static_cast<PrinterInfo*>(ctx);
    auto* p = new char16_t[self->driverName.size() + 1];
    std::copy(self->driverName.begin(), self->driverName.end(), p);
    p[self->driverName.size()] = 0;
    return p;
  }
  static char16_t* none(void*) { return nullptr; }
  // release() gets no context argument, so it finds its counter through this pointer. record()
  // sets it, and the frees are counted on the object whose record was made last.
  static PrinterInfo* current;
  static void release(char16_t* text) {
    ++current->frees;
    delete[] text;
  }
  CDB_PrinterInfoAccess_S record() {
    current = this;
    return {this, &PrinterInfo::driver, &PrinterInfo::none, &PrinterInfo::none, &PrinterInfo::release};
  }
};
// Inline, so that several test files can include this header without defining the pointer twice.
inline PrinterInfo* PrinterInfo::current = nullptr;

// The host's plug-in folder: records the calls of functions 40 to 43 and
// keeps the attach record. The plug-in "stamp" declares one pick-one item,
// "stamp_mode" (off, draft), and the plug-in "ruler" one range item,
// "ruler_width" (1 to 9); their values live in the folder.
class FakePluginFolder : public PluginIF {
 public:
  explicit FakePluginFolder(std::vector<Text> plugins) : plugins_(std::move(plugins)) {}
  std::vector<std::string> calls;
  CdbPluginAttachRecord attached{};

  // Walks the names backwards and puts each node in front, so the list comes out in the order of
  // plugins_. The nodes point into the strings of plugins_, which must not change while a list is
  // out.
  PluginNameNode* listPluginNames() override {
    PluginNameNode* head = nullptr;
    for (auto it = plugins_.rbegin(); it != plugins_.rend(); ++it) head = new PluginNameNode{it->c_str(), head};
    return head;
  }
  // Deletes the nodes but not the names, which belong to plugins_. The call is recorded even for a
  // null list.
  void freeNameList(PluginNameNode* list) override {
    while (list) {
      PluginNameNode* next = list->next;
      delete list;
      list = next;
    }
    calls.push_back("free");
  }
  LONG_PTR beginSettings(const WCHAR*) override { return 0; }
  LONG_PTR endSettings(const WCHAR*) override { return 0; }
  void showSettingsDialog(const WCHAR*, HWND, MetaDataIF*) override {}
  LONG_PTR openPlugin(const WCHAR* name) override { return record("open", name); }
  LONG_PTR closePlugin(const WCHAR* name) override { return record("close", name); }
  // Returns the address of a member record, not a new one, so releaseRecord() has nothing to
  // delete. An unknown plug-in is recorded in the calls but raises no count.
  LONG_PTR listItems(const WCHAR* name) override {
    record("list", name);
    CDB_PluginItemRecord* items = std::u16string(name) == u"stamp"   ? &item_
                                  : std::u16string(name) == u"ruler" ? &rulerItem_
                                                                     : nullptr;
    if (!items) return 0;
    ++handedOut;
    return reinterpret_cast<LONG_PTR>(items);
  }
  LONG_PTR attachDatabase(const WCHAR* name, void* r) override {
    // Copied, so tests can look at the record after the caller's own has gone.
    attached = *static_cast<CdbPluginAttachRecord*>(r);
    return record("attach", name);
  }
  // The item argument is read as the item's name. An unknown pair of plug-in and item answers 0
  // and changes nothing.
  LONG_PTR setItemValue(const WCHAR* name, void* item, void* value) override {
    std::u16string* target = valueOf(name, item);
    if (!target) return 0;
    *target = static_cast<WCHAR*>(value);
    return 1;
  }
  LONG_PTR getItemInfo(const WCHAR* name, void* item) override {
    std::u16string* value = valueOf(name, item);
    if (!value) return 0;
    ++handedOut;
    CDB_PluginItemInfo& info = value == &stampValue ? info_ : rulerInfo_;
    // Set again on each call, because the pointer leads into the string that setItemValue()
    // changes; an assignment there can make an earlier pointer invalid.
    info.currentValue = value->c_str();
    return reinterpret_cast<LONG_PTR>(&info);
  }
  LONG_PTR checkItem(const WCHAR*, void*, void* result) override {
    *static_cast<int32_t*>(result) = 1;
    return 1;
  }
  LONG_PTR releaseRecord(const WCHAR*, void* r) override {
    // Balances the counts of listItems() and getItemInfo(); back at 0, the module has returned as
    // many records as it was given.
    if (r) --handedOut;
    return 1;
  }
  std::u16string stampValue = u"off";
  std::u16string rulerValue = u"3";
  int handedOut = 0;  // records of functions 42 and 45 not given back yet
  LONG_PTR createJobObject(const WCHAR*, uint32_t, void*, void*) override { return 0; }
  LONG_PTR releaseJobObject(const WCHAR*, void*, void*) override { return 0; }
  void getJobDataSize(const WCHAR*, uint32_t, void*, void*, uint32_t*) override {}
  void raiseJobEvent(const WCHAR*, uint32_t, void*, void*, uint32_t, BYTE*) override {}
  void jobCall28(const WCHAR*, void*, void*) override {}
  bool jobCall29(const WCHAR*, void*, void*, uint32_t, void*, void*) override { return false; }

 private:
  LONG_PTR record(const char* what, const WCHAR* name) {
    calls.push_back(std::string(what) + ":" + WideToUtf8(std::u16string(name ? name : u"")));
    return 1;
  }
  // Both names must match, so "stamp" with "ruler_width" finds nothing. Neither argument may be
  // null, since strings are built from them first.
  std::u16string* valueOf(const WCHAR* plugin, void* item) {
    const std::u16string p(plugin), i(static_cast<WCHAR*>(item));
    if (p == u"stamp" && i == u"stamp_mode") return &stampValue;
    if (p == u"ruler" && i == u"ruler_width") return &rulerValue;
    return nullptr;
  }
  std::vector<Text> plugins_;
  // This record and the ones below point to one another inside the object: info_ leads to off_,
  // which leads to draft_. A copy of the folder would still point into the original, so pass it by
  // pointer.
  CDB_PluginOptionRecord draft_{nullptr, nullptr, u"draft", u"Draft", 0, 0, nullptr, nullptr};
  CDB_PluginOptionRecord off_{nullptr, &draft_, u"off", u"Off", 0, 0, nullptr, nullptr};
  CDB_PluginItemInfo info_{nullptr, nullptr, nullptr, 0, 0, u"pickone", &off_, 2, 0, nullptr};
  CDB_PluginItemRecord item_{nullptr, nullptr, u"stamp_mode", nullptr, u"off", 0, 60, u"pickone", 1, 0};
  CDB_PluginRangeData width_{0, 1, 9, 1, 0};
  CDB_PluginItemInfo rulerInfo_{nullptr, nullptr, nullptr, 0, 0, u"range", &width_, 0, 0, nullptr};
  CDB_PluginItemRecord rulerItem_{nullptr, nullptr, u"ruler_width", nullptr, u"3", 0, 61, u"range", 1, 0};
};

// A loaded module and one printer's host records.
class CdbTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp() keeps the test body from running, so the tests can call the exports
  // without checking them again.
  void SetUp() override { ASSERT_TRUE(cdb.complete()) << "tesnavcd.dll or one of its exports is missing"; }
  // The two records live just for the create call, while the contexts in them lead to data and
  // info, which last as long as the fixture. The caller has to release the object that is
  // returned.
  void* open(const Text& account = u"alice", PluginIF* folder = nullptr, int32_t flag = 1) {
    CDB_DataAccess_S d = data.record();
    CDB_PrinterInfoAccess_S i = info.record();
    return cdb.create(kModel.c_str(), &d, &i, account.c_str(), flag, 0, folder);
  }
  // Members are destroyed in reverse order, so the module is unloaded after data and info have
  // gone. An object still open by then would hold contexts that no longer exist.
  Cdb cdb;
  PrinterData data;
  PrinterInfo info;
};

}  // namespace cdbtest
