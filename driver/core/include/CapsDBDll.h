// The bound exports of the capabilities database module, named by the key
// CapsDB_DllName of the module's configuration ini (section common_scope).
#pragma once
#include <cstdint>
#include <memory>

#include "CdbRecords.h"
#include "windows.h"

class DllFile;
class PluginIF;

// Each type is the export's own, parameter for parameter: a call through a
// pointer of another function type is undefined.
class CapsDBDll {
 public:
  typedef void* (*CreateObjectFn)(const char16_t*, const CDB_DataAccess_S*, const CDB_PrinterInfoAccess_S*,
                                  const char16_t*, int32_t, int32_t, PluginIF*);
  typedef void (*ReleaseObjectFn)(void*);
  typedef CdbNameRecord* (*NameListFn)(void*);
  typedef char16_t* (*TextFn)(void*, const char16_t*);
  typedef CdbItemRecord* (*ItemFn)(void*, const char16_t*);
  typedef CdbItemStaticInfoRecord* (*StaticInfoFn)(void*, const char16_t*);
  typedef CdbDataItemRecord* (*DataItemFn)(void*, const char16_t*);
  typedef int32_t (*SetValueFn)(void*, const char16_t*, const char16_t*, uint32_t);
  typedef void (*NameArgFn)(void*, const char16_t*);
  typedef int32_t (*UpdateFn)(void*);
  typedef char16_t* (*ModelNameFn)(void*);
  typedef void (*ReleaseListFn)(void*);
  typedef void (*ReleaseStreamFn)(char16_t*);

  explicit CapsDBDll(HMODULE module);
  virtual ~CapsDBDll();
  CapsDBDll(const CapsDBDll&) = delete;
  CapsDBDll& operator=(const CapsDBDll&) = delete;

  // Loads the library and binds; true when the 16 required exports were found.
  bool load();

  HMODULE module;
  std::unique_ptr<DllFile> library;
  CreateObjectFn createObject = nullptr;
  ReleaseObjectFn releaseObject = nullptr;
  NameListFn getExtendDLLFileNameList = nullptr;
  NameListFn getFeatureNameList = nullptr;
  NameListFn getOptionNameList = nullptr;
  NameListFn getAttributeNameList = nullptr;
  TextFn getItemCurrentValue = nullptr;
  ItemFn getItem = nullptr;
  StaticInfoFn getItemStaticInfo = nullptr;
  DataItemFn getDataItemList = nullptr;
  SetValueFn setItemCurrentValue = nullptr;
  NameArgFn setMultiItemCurrentValue = nullptr;  // optional
  NameArgFn resetItemCurrentValue = nullptr;
  NameArgFn resetMultiItemCurrentValue = nullptr;  // optional
  UpdateFn doUpdateNow = nullptr;
  ModelNameFn getModelName = nullptr;
  ReleaseListFn releaseList = nullptr;
  ReleaseStreamFn releaseStream = nullptr;
};

// A bound library, or null (no module, no library, a required export missing).
std::unique_ptr<CapsDBDll> CreateCapsDBDll(HMODULE module);
