// tesnavpw as the hosts load it: from the Plugin folder of the driver
// folder, for a printer of the stand-in spooler bound to that folder, its
// functions found through PLUGIN_GetFuncList.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "CriticalSection.h"
#include "FeatureRecords.h"
#include "PluginIF.h"
#include "PluginValueAccess.h"
#include "PrinterHandle.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"

// Loads the plug-in library and calls it through its function table as a host would. SetUp
// registers a printer, opens it, loads the module and files the table's entries by id; the small
// helpers then look an entry up and cast it to its signature. A test has to call create before the
// helpers that work on an instance. TearDown releases the instance while the module is still
// loaded, since the release function lives in that module.
class WatermarkPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Watermark Printer";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer_ = PrinterHandle::create(config.name, 0);
    lock_.attach();
    const std::string path = std::string(TESNAV_DRIVER_DIR) + "/Plugin/tesnavpw.dll";
    module_ = LoadLibraryExW(tesnav::windowsPath(path).c_str(), nullptr, 0);
    ASSERT_NE(module_, nullptr) << path;
    auto getList = reinterpret_cast<PLUGIN_GetFuncListFn>(GetProcAddress(module_, "PLUGIN_GetFuncList"));
    ASSERT_NE(getList, nullptr);
    ASSERT_EQ(getList(1, &list_), 1);
    // Filed by id, so the helpers do not depend on the order of the entries.
    for (uint32_t i = 0; i < list_.count; ++i) functions_[uint32_t(list_.entries[i].id)] = list_.entries[i].function;
  }
  void TearDown() override {
    if (instance_) fn<pluginfn::Release>(pluginfn::kRelease)(instance_);
    if (module_) FreeLibrary(module_);
    lock_.detach();
  }

  template <typename F>
  F fn(uint32_t id) {
    // The cast is unchecked, so the type has to be the one that belongs to the id. An id not in
    // the table throws from at() and does not end in a call through null.
    return reinterpret_cast<F>(functions_.at(id));
  }
  // Meant to be called once per test: a second call would overwrite instance_, and TearDown
  // releases only the last one.
  void create(int32_t mode = 1) {
    instance_ = fn<pluginfn::Create>(pluginfn::kCreate)(printer_.get(), u"watermark", &lock_, mode);
    ASSERT_NE(instance_, nullptr);
  }
  void bind() { fn<pluginfn::Named>(pluginfn::kOpenPlugin)(instance_, u"watermark"); }
  // The entry returns an integer that carries a pointer. The record is handed to release when the
  // test is done with it, as is the one from item.
  FeatureInfoRecord* list() {
    return reinterpret_cast<FeatureInfoRecord*>(fn<pluginfn::NoArgument>(pluginfn::kListItems)(instance_));
  }
  FeatureItemRecord* item(const char16_t* name) {
    return reinterpret_cast<FeatureItemRecord*>(
        fn<pluginfn::OneArgument>(pluginfn::kGetItemInfo)(instance_, const_cast<char16_t*>(name)));
  }
  void release(void* record) { fn<pluginfn::OneArgument>(pluginfn::kReleaseRecord)(instance_, record); }
  int32_t set(const char16_t* name, const char16_t* value) {
    return int32_t(fn<pluginfn::TwoArguments>(pluginfn::kSetItemValue)(instance_, const_cast<char16_t*>(name),
                                                                       const_cast<char16_t*>(value)));
  }
  // The result starts at -1, so an entry that writes nothing shows up as -1.
  int32_t update(const char16_t* name) {
    int32_t result = -1;
    fn<pluginfn::TwoArguments>(pluginfn::kCheckItem)(instance_, const_cast<char16_t*>(name), &result);
    return result;
  }
  std::u16string value(const char16_t* name) {
    FeatureItemRecord* record = item(name);
    std::u16string text = record && record->currentValue ? record->currentValue : u"<none>";
    release(record);
    return text;
  }
  void attach(PluginValueAccess* access) { fn<pluginfn::OneArgument>(pluginfn::kAttachDatabase)(instance_, access); }

  std::unique_ptr<PrinterHandle> printer_;
  CriticalSection lock_;
  HMODULE module_ = nullptr;
  PluginFuncList list_{};
  std::map<uint32_t, void*> functions_;
  void* instance_ = nullptr;
};
