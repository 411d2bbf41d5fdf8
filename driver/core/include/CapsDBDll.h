// The bound exports of the capabilities database module, named by the key
// CapsDB_DllName of the module's configuration ini (section common_scope).
#pragma once
#include <cstdint>
#include <memory>

#include "CdbExports.h"
#include "CdbRecords.h"
#include "windows.h"

class DllFile;

// Each export is called through a pointer of its own type (CdbExports.h).
class CapsDBDll {
 public:
  using CreateObjectFn = CDB_CreateObjectFn;
  using ReleaseObjectFn = CDB_ReleaseObjectFn;
  using NameListFn = CDB_GetNameListFn;
  using TextFn = CDB_GetItemCurrentValueFn;
  using ItemFn = CDB_GetItemFn;
  using StaticInfoFn = CDB_GetItemStaticInfoFn;
  using DataItemFn = CDB_GetDataItemListFn;
  using SetValueFn = CDB_SetItemCurrentValueFn;
  using NameArgFn = CDB_MultiItemFn;
  using UpdateFn = CDB_DoUpdateNowFn;
  using ModelNameFn = CDB_GetModelNameFn;
  using ReleaseListFn = CDB_ReleaseListFn;
  using ReleaseStreamFn = CDB_ReleaseStreamFn;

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
