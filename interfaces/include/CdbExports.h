// The 18 exports of the capabilities database module tesnavcd, declared once
// for the module that defines them and for the hosts that look them up by
// name (GetProcAddress) and call them through the typedefs below: a call
// through a pointer of another function type is undefined.
#pragma once

#include "CdbRecords.h"
#include "windows.h"

// Only a pointer to it is passed here, so the declaration is enough.
class PluginIF;

extern "C" {
// C linkage keeps the exported names undecorated, which the lookup by name needs. The handle
// returned is the first argument of the other calls, except the two that release a list or a text,
// and ends with CDB_ReleaseObject.
DECLSPEC_EXPORT void* CDB_CreateObject(const char16_t* modelName, const CDB_DataAccess_S* dataAccess,
                                       const CDB_PrinterInfoAccess_S* printerInfo, const char16_t* accountName,
                                       int32_t customizationFlag, int32_t reserved, PluginIF* pluginFolder);
DECLSPEC_EXPORT void CDB_ReleaseObject(void* handle);
DECLSPEC_EXPORT CdbNameRecord* CDB_GetExtendDLLFileNameList(void* handle);
DECLSPEC_EXPORT CdbNameRecord* CDB_GetFeatureNameList(void* handle);
DECLSPEC_EXPORT CdbNameRecord* CDB_GetOptionNameList(void* handle);
DECLSPEC_EXPORT CdbNameRecord* CDB_GetAttributeNameList(void* handle);
DECLSPEC_EXPORT CdbItemRecord* CDB_GetItem(void* handle, const char16_t* name);
DECLSPEC_EXPORT char16_t* CDB_GetItemCurrentValue(void* handle, const char16_t* name);
DECLSPEC_EXPORT CdbItemStaticInfoRecord* CDB_GetItemStaticInfo(void* handle, const char16_t* name);
DECLSPEC_EXPORT CdbDataItemRecord* CDB_GetDataItemList(void* handle, const char16_t* name);
DECLSPEC_EXPORT char16_t* CDB_GetModelName(void* handle);
// Reports a result, as CDB_DoUpdateNow does; the other set and reset calls return nothing.
DECLSPEC_EXPORT int32_t CDB_SetItemCurrentValue(void* handle, const char16_t* name, const char16_t* value,
                                                uint32_t mode);
DECLSPEC_EXPORT void CDB_SetMultiItemCurrentValue(void* handle, const char16_t* json);
DECLSPEC_EXPORT void CDB_ResetItemCurrentValue(void* handle, const char16_t* name);
DECLSPEC_EXPORT void CDB_ResetMultiItemCurrentValue(void* handle, const char16_t* json);
DECLSPEC_EXPORT int32_t CDB_DoUpdateNow(void* handle);
// Takes any kind of record through one untyped pointer and needs no handle; texts go to
// CDB_ReleaseStream instead.
DECLSPEC_EXPORT void CDB_ReleaseList(void* record);
DECLSPEC_EXPORT void CDB_ReleaseStream(char16_t* text);
}

// Each type is taken from the declaration itself, so a changed signature reaches the hosts when
// they are compiled.
typedef decltype(&CDB_CreateObject) CDB_CreateObjectFn;
typedef decltype(&CDB_ReleaseObject) CDB_ReleaseObjectFn;
// Serves all four name list calls, which share one signature.
typedef decltype(&CDB_GetFeatureNameList) CDB_GetNameListFn;
typedef decltype(&CDB_GetItem) CDB_GetItemFn;
typedef decltype(&CDB_GetItemCurrentValue) CDB_GetItemCurrentValueFn;
typedef decltype(&CDB_GetItemStaticInfo) CDB_GetItemStaticInfoFn;
typedef decltype(&CDB_GetDataItemList) CDB_GetDataItemListFn;
typedef decltype(&CDB_GetModelName) CDB_GetModelNameFn;
typedef decltype(&CDB_SetItemCurrentValue) CDB_SetItemCurrentValueFn;
// Fits both the set and the reset call for several items, as each takes a handle and a text and
// returns nothing.
typedef decltype(&CDB_SetMultiItemCurrentValue) CDB_MultiItemFn;
typedef decltype(&CDB_ResetItemCurrentValue) CDB_ResetItemCurrentValueFn;
typedef decltype(&CDB_DoUpdateNow) CDB_DoUpdateNowFn;
typedef decltype(&CDB_ReleaseList) CDB_ReleaseListFn;
typedef decltype(&CDB_ReleaseStream) CDB_ReleaseStreamFn;
