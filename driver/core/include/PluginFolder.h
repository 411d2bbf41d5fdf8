// The folder of all plug-ins of the configuration ini (section
// plugin_scope, name=file lines, files relative to the module's folder),
// loaded in file order and unloaded in the same order.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Plugin.h"

// (plug-in name, library path) pairs of the module's plugin_scope section.
// Lines without exactly one "=" are skipped; so are files that are absolute
// or climb out of the driver folder with "..". Empty on any failure.
std::vector<std::pair<std::u16string, std::u16string>> ReadPluginSection(HMODULE module);

class PluginFolder final : public PluginIF {
 public:
  PluginFolder() = default;
  // Every plug-in of the section that loads; the others are left out.
  static std::unique_ptr<PluginFolder> build(HMODULE module, CriticalSection* lock, PrinterHandle* printer,
                                             int32_t mode);
  ~PluginFolder() override;
  PluginFolder(const PluginFolder&) = delete;
  PluginFolder& operator=(const PluginFolder&) = delete;

  // Appends a plug-in under a copy of the name; nothing for a null plug-in or name.
  void add(const WCHAR* name, std::unique_ptr<Plugin> plugin);
  // The first plug-in of exactly this name; null when none.
  Plugin* findPlugin(const WCHAR* name) const;
  size_t size() const { return nodes_.size(); }

  PluginNameNode* listPluginNames() override;
  void freeNameList(PluginNameNode* list) override;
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

 private:
  struct Node {
    std::u16string name;
    std::unique_ptr<Plugin> plugin;
  };
  std::vector<Node> nodes_;
};
