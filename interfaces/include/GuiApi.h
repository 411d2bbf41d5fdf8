// The exports of the user-interface library (GUI_DllName, ui_scope) as the
// printer interface calls them: CreateProperty builds the pages of one
// property sheet, DestroyProperty ends that sheet's session and AutoConfig
// starts a device sheet's automatic configuration; the library reports
// apply and cancel through the callback with the caller's context.
#pragma once

#include "compstui.h"
#include "windows.h"

class CriticalSection;
class MetaDataIF;
class PrinterHandle;

extern "C" {
typedef void (*GuiResultCallback)(void* context, int result, LPARAM a, LPARAM b);
typedef HPROPSHEETPAGE* (*CreatePropertyFn)(MetaDataIF* metaData, BOOL isDevice, PrinterHandle* printer,
                                            CriticalSection* lock, GuiResultCallback callback, void* context,
                                            int* pageCount, int* initialPage, void** session);
typedef void (*DestroyPropertyFn)(void* session);
typedef void (*AutoConfigFn)(MetaDataIF* metaData, void* session, GuiResultCallback callback, void* context);
}
