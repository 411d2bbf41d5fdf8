#pragma once
// The calls of the two outside assist libraries loaded from the system
// folder: the bidirectional-assist library, which reads a printer's device
// settings from its print server, and the IO-assist library, which places
// them in the printer data "PrinterData". Functions are looked up by these
// ANSI names; results are 32-bit, 0 meaning success unless said otherwise.
#include <cstdint>

#include "windows.h"

// Server types the bidirectional-assist library may answer.
constexpr BYTE kAssistServerType17 = 17;
constexpr BYTE kAssistServerType18 = 18;
// Wide characters of each name buffer of TMGetServerType.
constexpr DWORD kAssistNameLength = 256;

// Null means failure; undone by TMImpersonatePrinterClient.
typedef HANDLE (*TMRevertToPrinterSelfFn)(DWORD event);
// The server type (17 or 18); fills the server-side printer name and a second buffer.
typedef DWORD (*TMGetServerTypeFn)(LPCWSTR printerName, DWORD nameLength, DWORD secondLength, LPWSTR serverName,
                                   LPWSTR second);
typedef DWORD (*TMPrintConfigConnectExFn)(BYTE serverType, HANDLE* connection, void* reserved, LPWSTR second,
                                          DWORD* output);
// The record is an OSVERSIONINFOW whose size field the caller set.
typedef DWORD (*TMClientOSTypeFn)(HANDLE connection, BYTE serverType, OSVERSIONINFOW* version);
typedef DWORD (*TMSaveInformationClearFn)(LPCWSTR printerName, BYTE serverType);
typedef DWORD (*TMGetPrinterDataSizeFn)(HANDLE connection, BYTE serverType, const char* serverName, const char* key,
                                        const char* value, DWORD* size);
typedef DWORD (*TMGetPrinterDataFn)(HANDLE connection, BYTE serverType, const char* serverName, const char* key,
                                    const char* value, DWORD size, BYTE* buffer);
typedef DWORD (*TMPrintConfigDisConnectFn)(HANDLE connection, DWORD reserved, BYTE serverType);
typedef DWORD (*TMImpersonatePrinterClientFn)(HANDLE token, DWORD event);

// Looked up, never called.
typedef DWORD (*TeskaMetaSetPrinterConfigFn)(LPCWSTR printerName, DWORD one, BYTE addConnection);
// Success when bits 8 to 15 of the result hold 0x80; the library has then
// stored the settings as REG_BINARY "PrinterData" under "PrinterDriverData".
typedef DWORD (*TeskaMetaSetPrinterConfig2Fn)(LPCWSTR printerName, DWORD one, BYTE addConnection);

inline bool IsAssistConfigSuccess(DWORD result) { return (result & 0xFF00u) == 0x8000u; }
