// One loaded plug-in: its library, its function table and its instance.
// Loaded when made, unloaded when destroyed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "CriticalSection.h"
#include "DllFile.h"
#include "PluginIF.h"
#include "PrinterHandle.h"

class Plugin final : public PluginIF {
 public:
  // Null for a null printer holder or an empty path, or when the library
  // does not load, has no PLUGIN_GetFuncList, answers it with anything but 1,
  // or offers no id 0. An allocation failure raises "Bad Allocation : Plugin.".
  // Mode: 0 and 2 are handed on, any other value as 1.
  static std::unique_ptr<Plugin> create(const std::u16string& name, HMODULE hostModule, CriticalSection* lock,
                                        PrinterHandle* printer, const std::u16string& path, int32_t mode);
  ~Plugin() override;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  PluginNameNode* listPluginNames() override { return nullptr; }
  void freeNameList(PluginNameNode*) override {}
  LONG_PTR beginSettings(const WCHAR* name) override;
  LONG_PTR endSettings(const WCHAR* name) override;
  void showSettingsDialog(const WCHAR* name, HWND parent, MetaDataIF* metaData) override;
  LONG_PTR openPlugin(const WCHAR* name) override;
  LONG_PTR closePlugin(const WCHAR* name) override;
  LONG_PTR listItems(const WCHAR* name) override;
  LONG_PTR attachDatabase(const WCHAR* name, void* record) override;
  LONG_PTR setItemValue(const WCHAR* name, void* item, void* value) override;
  LONG_PTR getItemInfo(const WCHAR* name, void* item) override;
  LONG_PTR checkItem(const WCHAR* name, void* item, void* result) override;
  LONG_PTR releaseRecord(const WCHAR* name, void* record) override;
  LONG_PTR createJobObject(const WCHAR* name, uint32_t type, void* table, void* context) override;
  LONG_PTR releaseJobObject(const WCHAR* name, void* table, void* context) override;
  void getJobDataSize(const WCHAR* name, uint32_t event, void* table, void* context, uint32_t* size) override;
  void raiseJobEvent(const WCHAR* name, uint32_t event, void* table, void* context, uint32_t length,
                     BYTE* buffer) override;
  void jobCall28(const WCHAR* name, void* a, void* b) override;
  bool jobCall29(const WCHAR* name, void* a, void* b, uint32_t c, void* d, void* e) override;

  // The function of the last entry with this id; null when none.
  void* findFunction(uint32_t id) const;
  void* instance() const { return instance_; }

 private:
  Plugin(CriticalSection* lock, PrinterHandle* printer) : lock_(lock), printer_(printer) {}
  bool load(const std::u16string& name, const std::u16string& path, int32_t mode);
  bool bindFunctions();
  void unload();
  template <class Function>
  Function function(uint32_t id) const {
    return reinterpret_cast<Function>(findFunction(id));
  }

  CriticalSection* lock_;
  PrinterHandle* printer_;
  std::unique_ptr<DllFile> library_;
  void* instance_ = nullptr;
  std::unique_ptr<PluginFuncList> list_;
  std::map<uint32_t, void*> functions_;  // ids 0, 1, 10-12, 20, 21, 24, 25, 28, 29, 40-47
};

// The message-box hook of the plug-ins' settings dialogs: one entry per hook
// name in the module's import-hook table while a dialog of that plug-in is
// open (nested dialogs share the entry and raise its use count). A new entry
// reads the plug-in's import directory and points its MessageBoxW import at
// the centring message box; the slot stays patched afterwards.
class PluginMessageBoxHooks {
 public:
  // Adds a use of the hook; false when the plug-in's imports cannot be read.
  static bool load(const std::u16string& hookName, HMODULE base, CriticalSection* lock);
  // Drops a use; the entry goes with the last one.
  static void unload(const std::u16string& hookName, CriticalSection* lock);
  static int32_t useCount(const std::u16string& hookName, CriticalSection* lock);
};
