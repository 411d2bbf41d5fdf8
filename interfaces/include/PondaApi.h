// The eight exports of the pop-up library (Ponda_DllName, common_scope).
// Sizes are 32-bit unsigned; results 32-bit where 1 means success.
#pragma once

#include <cstdint>

#include "windows.h"

class PrinterHandle;
class MetaDataIF;

extern "C" {
typedef void* (*PON_CreateTesPonFn)(PrinterHandle* printer, const WCHAR* driverName, const WCHAR* printerDirectory);
typedef void (*PON_ReleaseTesPonFn)(void* pon);
// Kind 0 factory, 1 current job-code data. A buffer is filled only when its
// size equals the data size; a null buffer with size 0 asks for the size.
typedef int32_t (*PON_GetDataFn)(void* pon, uint32_t kind, BYTE* buffer, uint32_t bufferSize, uint32_t* dataSize);
typedef int32_t (*PON_SetDataFn)(void* pon, uint32_t kind, const BYTE* bytes, uint32_t size);
typedef int32_t (*PON_IsNeededPopupFn)(void* pon, MetaDataIF* metaData);
typedef void (*PON_PopupDialogFn)(void* pon, const WCHAR* text);
typedef int32_t (*PON_GetCodeDataFn)(void* pon, const WCHAR* item, BYTE* buffer, uint32_t bufferSize,
                                     uint32_t* dataSize);
// The two words are handed on and not defined here.
typedef int32_t (*PON_GetPopupResultFn)(void* pon, const WCHAR* item, uintptr_t first, uintptr_t second);
}

namespace ponda {
constexpr uint32_t kFactoryData = 0;
constexpr uint32_t kCurrentData = 1;
}  // namespace ponda
