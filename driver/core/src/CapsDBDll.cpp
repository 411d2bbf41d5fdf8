/*
 * Binds the capabilities database library, whose name comes from the module's configuration, by
 * resolving its exported functions into pointers. CreateCapsDBDll is the way in: it constructs the
 * object, runs load and hands the object out only when load succeeded, so a caller that gets one
 * can count on the entry points load insists on. The pointers are usable only while the library
 * they came from stays loaded.
 */
#include "CapsDBDll.h"

#include "DllFile.h"
#include "ModuleConfig.h"

CapsDBDll::CapsDBDll(HMODULE m) : module(m) {}

CapsDBDll::~CapsDBDll() {
  // These pointers lead into the library, so they are cleared before the hold on it is given up.
  createObject = nullptr;
  releaseObject = nullptr;
  library.reset();
}

bool CapsDBDll::load() {
  // Kept for the process: every client of the database binds it afresh.
  library = DllFile::createKept(GetModuleConfigPath(module, u"CapsDB_DllName", u"common_scope"));
  if (!library) return false;
  const DllFile& d = *library;
  createObject = d.function<CreateObjectFn>("CDB_CreateObject");
  releaseObject = d.function<ReleaseObjectFn>("CDB_ReleaseObject");
  getExtendDLLFileNameList = d.function<NameListFn>("CDB_GetExtendDLLFileNameList");
  getFeatureNameList = d.function<NameListFn>("CDB_GetFeatureNameList");
  getOptionNameList = d.function<NameListFn>("CDB_GetOptionNameList");
  getAttributeNameList = d.function<NameListFn>("CDB_GetAttributeNameList");
  getItemCurrentValue = d.function<TextFn>("CDB_GetItemCurrentValue");
  getItem = d.function<ItemFn>("CDB_GetItem");
  getItemStaticInfo = d.function<StaticInfoFn>("CDB_GetItemStaticInfo");
  getDataItemList = d.function<DataItemFn>("CDB_GetDataItemList");
  setItemCurrentValue = d.function<SetValueFn>("CDB_SetItemCurrentValue");
  setMultiItemCurrentValue = d.function<NameArgFn>("CDB_SetMultiItemCurrentValue");
  resetItemCurrentValue = d.function<NameArgFn>("CDB_ResetItemCurrentValue");
  resetMultiItemCurrentValue = d.function<NameArgFn>("CDB_ResetMultiItemCurrentValue");
  doUpdateNow = d.function<UpdateFn>("CDB_DoUpdateNow");
  getModelName = d.function<ModelNameFn>("CDB_GetModelName");
  releaseList = d.function<ReleaseListFn>("CDB_ReleaseList");
  releaseStream = d.function<ReleaseStreamFn>("CDB_ReleaseStream");
  // The two multi-item calls are resolved above but not demanded here: a library lacking them
  // still loads, so callers need another way, such as setting items one at a time.
  return createObject && releaseObject && getExtendDLLFileNameList && getFeatureNameList && getOptionNameList &&
         getAttributeNameList && getItemCurrentValue && getItem && getItemStaticInfo && getDataItemList &&
         setItemCurrentValue && resetItemCurrentValue && doUpdateNow && getModelName && releaseList && releaseStream;
}

std::unique_ptr<CapsDBDll> CreateCapsDBDll(HMODULE module) {
  if (!module) return nullptr;
  std::unique_ptr<CapsDBDll> dll(new CapsDBDll(module));
  if (!dll->load()) return nullptr;
  return dll;
}
