// The plug-in interface: the records a plug-in fills for its host, the
// function ids the host calls, and PluginIF, the interface of one loaded
// plug-in and of the folder of all plug-ins. The folder crosses module
// boundaries (the capabilities database calls it), so the records' layout
// and the order of PluginIF's virtual operations are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windows.h"

class PrinterHandle;
class CriticalSection;
class MetaDataIF;

extern "C" {

// One function of a plug-in: the host compares the low 32 bits of the id.
struct PluginFuncEntry {
  uint64_t id;
  void* function;
};

// Filled by PLUGIN_GetFuncList; the entries stay valid while the plug-in is loaded.
struct PluginFuncList {
  uint32_t version;  // 1
  uint32_t kind;     // chosen by the plug-in
  uint32_t count;
  uint32_t pad;
  const PluginFuncEntry* entries;
};

// PLUGIN_GetFuncList(1, list): 1 when the list was filled.
typedef int32_t (*PLUGIN_GetFuncListFn)(uint32_t version, PluginFuncList* list);

// A node of the name list of a folder: the name stays the folder's.
struct PluginNameNode {
  const WCHAR* name;
  PluginNameNode* next;
};
}

static_assert(sizeof(PluginFuncEntry) == 16 && offsetof(PluginFuncEntry, function) == 8, "PluginFuncEntry");
static_assert(sizeof(PluginFuncList) == 24 && offsetof(PluginFuncList, count) == 8 &&
                  offsetof(PluginFuncList, entries) == 16,
              "PluginFuncList");
static_assert(sizeof(PluginNameNode) == 16 && offsetof(PluginNameNode, next) == 8, "PluginNameNode");

// Function ids and the signatures the host calls them with (the plug-in
// instance, as id 0 returned it, always first).
namespace pluginfn {
enum Id : uint32_t {
  kCreate = 0,
  kRelease = 1,
  kBeginSettings = 10,
  kEndSettings = 11,
  kSettingsDialog = 12,
  kCreateJobObject = 20,
  kReleaseJobObject = 21,
  kJobDataSize = 24,
  kJobEvent = 25,
  kJobCall28 = 28,
  kJobCall29 = 29,
  kOpenPlugin = 40,
  kClosePlugin = 41,
  kListItems = 42,
  kAttachDatabase = 43,
  kSetItemValue = 44,
  kGetItemInfo = 45,
  kCheckItem = 46,
  kReleaseRecord = 47,
};
typedef void* (*Create)(PrinterHandle* printer, const WCHAR* name, CriticalSection* lock, int32_t mode);
typedef void (*Release)(void* instance);
typedef LONG_PTR (*Named)(void* instance, const WCHAR* name);                       // 10, 11, 40, 41
typedef void (*SettingsDialog)(void* instance, HWND parent, MetaDataIF* metaData);  // 12
typedef LONG_PTR (*NoArgument)(void* instance);                                     // 42
typedef LONG_PTR (*OneArgument)(void* instance, void* a);                           // 43, 45, 47
typedef LONG_PTR (*TwoArguments)(void* instance, void* a, void* b);                 // 44, 46
typedef LONG_PTR (*CreateJobObject)(void* instance, uint32_t type, void* table, void* context);
typedef LONG_PTR (*ReleaseJobObject)(void* instance, void* table, void* context);
typedef void (*JobDataSize)(void* instance, uint32_t event, void* table, void* context, uint32_t* size);
typedef void (*JobEvent)(void* instance, uint32_t event, void* table, void* context, uint32_t length, BYTE* buffer);
typedef void (*JobCall28)(void* instance, void* a, void* b);
typedef uint32_t (*JobCall29)(void* instance, const WCHAR* name, void* a, void* b, uint32_t c, void* d, void* e);
}  // namespace pluginfn

// One plug-in (a Plugin ignores the names it is given) or the folder of all
// plug-ins (routing by name, or to all). Results are what the plug-in
// answers, 0 when the plug-in or its function is missing.
class PluginIF {
 public:
  virtual ~PluginIF() = default;                  // id 1
  virtual PluginNameNode* listPluginNames() = 0;  // new list, null when none
  virtual void freeNameList(PluginNameNode* list) = 0;
  virtual LONG_PTR beginSettings(const WCHAR* name) = 0;                                      // id 10
  virtual LONG_PTR endSettings(const WCHAR* name) = 0;                                        // id 11
  virtual void showSettingsDialog(const WCHAR* name, HWND parent, MetaDataIF* metaData) = 0;  // id 12
  virtual LONG_PTR openPlugin(const WCHAR* name) = 0;                                         // id 40
  virtual LONG_PTR closePlugin(const WCHAR* name) = 0;                                        // id 41
  virtual LONG_PTR listItems(const WCHAR* name) = 0;                                          // id 42
  virtual LONG_PTR attachDatabase(const WCHAR* name, void* record) = 0;                       // id 43
  virtual LONG_PTR setItemValue(const WCHAR* name, void* item, void* value) = 0;              // id 44
  virtual LONG_PTR getItemInfo(const WCHAR* name, void* item) = 0;                            // id 45
  virtual LONG_PTR checkItem(const WCHAR* name, void* item, void* result) = 0;                // id 46
  virtual LONG_PTR releaseRecord(const WCHAR* name, void* record) = 0;                        // id 47
  // Null name: every plug-in.
  virtual LONG_PTR createJobObject(const WCHAR* name, uint32_t type, void* table, void* context) = 0;  // id 20
  virtual LONG_PTR releaseJobObject(const WCHAR* name, void* table, void* context) = 0;                // id 21
  // Always every plug-in: the sizes are summed.
  virtual void getJobDataSize(const WCHAR* name, uint32_t event, void* table, void* context,
                              uint32_t* size) = 0;  // id 24
  // Always every plug-in; with a buffer their texts are collected into it.
  virtual void raiseJobEvent(const WCHAR* name, uint32_t event, void* table, void* context, uint32_t length,
                             BYTE* buffer) = 0;                     // id 25
  virtual void jobCall28(const WCHAR* name, void* a, void* b) = 0;  // id 28, every plug-in
  virtual bool jobCall29(const WCHAR* name, void* a, void* b, uint32_t c, void* d, void* e) = 0;  // id 29
};
