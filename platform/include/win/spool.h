// Spooler: printers, drivers, printer data, jobs and the standard TCP/IP port
// monitor's transceive channel. Structures keep the 64-bit Windows layout.
#pragma once
#include "win/base.h"
#include "win/error.h"
#include "win/registry.h"  // value types REG_*
#include "win/security.h"  // access rights

// Defined by the GDI and security areas; only pointers are used here.
struct _devicemodeW;
// win/security.h, included above, already defines this struct, and repeating the declaration is
// legal.
struct _SECURITY_DESCRIPTOR;

#define SERVER_ACCESS_ADMINISTER 0x00000001u
#define SERVER_ACCESS_ENUMERATE 0x00000002u
#define PRINTER_ACCESS_ADMINISTER 0x00000004u
#define PRINTER_ACCESS_USE 0x00000008u
#define JOB_ACCESS_ADMINISTER 0x00000010u
// Works out to 0xF0003. The server, printer and job rights use separate bits, so
// PRINTER_ALL_ACCESS is 0xF000C and shares just the standard rights with this mask.
#define SERVER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
// Read, write and execute come to the same mask, 0x20000 | 0x8 = 0x20008, since the three
// STANDARD_RIGHTS_ values are READ_CONTROL. Changing printer settings needs
// PRINTER_ACCESS_ADMINISTER on top.
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
#define PRINTER_WRITE (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)

// Spooler error codes beyond win/error.h.
#define ERROR_SPL_NO_STARTDOC 3003L
#define ERROR_SPL_NO_ADDJOB 3004L
#define ERROR_INVALID_PRINTER_STATE 1906L
#define ERROR_PRINTER_DELETED 1905L
#define ERROR_INVALID_ENVIRONMENT 1805L

#define PRINTER_ENUM_DEFAULT 0x00000001u
#define PRINTER_ENUM_LOCAL 0x00000002u
#define PRINTER_ENUM_CONNECTIONS 0x00000004u
// Shares its value with PRINTER_ENUM_CONNECTIONS, so the two can't be told apart in a flags word.
#define PRINTER_ENUM_FAVORITE 0x00000004u
#define PRINTER_ENUM_NAME 0x00000008u
#define PRINTER_ENUM_REMOTE 0x00000010u
#define PRINTER_ENUM_SHARED 0x00000020u
#define PRINTER_ENUM_NETWORK 0x00000040u

#define PRINTER_ATTRIBUTE_QUEUED 0x00000001u
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002u
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004u
#define PRINTER_ATTRIBUTE_SHARED 0x00000008u
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010u
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020u
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040u
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080u
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100u
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200u
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400u
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800u
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000u
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000u

// Command codes for SetPrinterW, plain numbers and not bits: PURGE, 3, is not PAUSE and RESUME
// together.
#define PRINTER_CONTROL_PAUSE 1u
#define PRINTER_CONTROL_RESUME 2u
#define PRINTER_CONTROL_PURGE 3u
#define PRINTER_CONTROL_SET_STATUS 4u

// Values for dwAction of PRINTER_INFO_7W. DSPRINT_PENDING is the top bit and can accompany another
// value when the action is still under way.
#define DSPRINT_PUBLISH 0x00000001u
#define DSPRINT_UPDATE 0x00000002u
#define DSPRINT_UNPUBLISH 0x00000004u
#define DSPRINT_REPUBLISH 0x00000008u
#define DSPRINT_PENDING 0x80000000u

// Bits that can be set together, so test them with & and not ==: a job that prints while it still
// spools has 0x08 | 0x10 = 0x18.
#define JOB_STATUS_PAUSED 0x00000001u
#define JOB_STATUS_ERROR 0x00000002u
#define JOB_STATUS_DELETING 0x00000004u
#define JOB_STATUS_SPOOLING 0x00000008u
#define JOB_STATUS_PRINTING 0x00000010u
#define JOB_STATUS_OFFLINE 0x00000020u
#define JOB_STATUS_PAPEROUT 0x00000040u
#define JOB_STATUS_PRINTED 0x00000080u
#define JOB_STATUS_DELETED 0x00000100u
#define JOB_STATUS_COMPLETE 0x00001000u

// Codes for the Command argument of SetJobW, one per call; unlike the JOB_STATUS_ values they
// can't be combined.
#define JOB_CONTROL_PAUSE 1
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5

// Port protocols of the standard TCP/IP port monitor.
#define PROTOCOL_RAWTCP_TYPE 1u
#define PROTOCOL_LPR_TYPE 2u

typedef struct _PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  struct _devicemodeW* pDevMode;
  // The rights the printer handle is opened with. They are fixed at OpenPrinterW, so a handle
  // meant for SetPrinterW has to ask for administer access here.
  ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSW, *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

typedef struct _PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;
  LPWSTR pName;
  LPWSTR pComment;
} PRINTER_INFO_1W, *PPRINTER_INFO_1W, *LPPRINTER_INFO_1W;

// Level 2 record: 13 pointers take 104 bytes and 8 DWORDs another 32, 136 in all. In a result the
// strings, the devmode and the descriptor lie in the caller's buffer behind the record, so they
// live as long as that buffer, and a byte copy of it elsewhere still points into the old one.
typedef struct _PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  struct _devicemodeW* pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  struct _SECURITY_DESCRIPTOR* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2W, *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

typedef struct _PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
} PRINTER_INFO_4W, *PPRINTER_INFO_4W, *LPPRINTER_INFO_4W;

typedef struct _PRINTER_INFO_7W {
  LPWSTR pszObjectGUID;
  DWORD dwAction;
} PRINTER_INFO_7W, *PPRINTER_INFO_7W, *LPPRINTER_INFO_7W;

// Has the same layout as PRINTER_INFO_9W, so the level number alone tells them apart: 8 carries
// the printer's global default devmode, 9 the one of the current user.
typedef struct _PRINTER_INFO_8W {
  struct _devicemodeW* pDevMode;
} PRINTER_INFO_8W, *PPRINTER_INFO_8W, *LPPRINTER_INFO_8W;

typedef struct _PRINTER_INFO_9W {
  struct _devicemodeW* pDevMode;
} PRINTER_INFO_9W, *PPRINTER_INFO_9W, *LPPRINTER_INFO_9W;

typedef struct _DRIVER_INFO_1W {
  LPWSTR pName;
} DRIVER_INFO_1W, *PDRIVER_INFO_1W, *LPDRIVER_INFO_1W;

typedef struct _DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
} DRIVER_INFO_2W, *PDRIVER_INFO_2W, *LPDRIVER_INFO_2W;

typedef struct _DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  // Names follow one another, each with its NUL, and an empty name ends the list: "a.dll", NUL,
  // "b.dll", NUL, NUL. Reading it as a plain string shows just the first file.
  LPWSTR pDependentFiles;  // REG_MULTI_SZ-style list
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
} DRIVER_INFO_3W, *PDRIVER_INFO_3W, *LPDRIVER_INFO_3W;

typedef struct _PRINTER_ENUM_VALUESW {
  LPWSTR pValueName;
  // Bytes with the terminator, not characters: the name "Tray" gives (4 + 1) * 2 = 10.
  DWORD cbValueName;
  DWORD dwType;
  LPBYTE pData;
  DWORD cbData;
} PRINTER_ENUM_VALUESW, *PPRINTER_ENUM_VALUESW;

typedef struct _DOC_INFO_1W {
  LPWSTR pDocName;
  // Null for normal printing; a name sends the output to that file instead of the port.
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
} DOC_INFO_1W, *PDOC_INFO_1W, *LPDOC_INFO_1W;

typedef struct _JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  // Status text that takes precedence when it is not null; otherwise the bits in Status describe
  // the job.
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
} JOB_INFO_1W, *PJOB_INFO_1W, *LPJOB_INFO_1W;

// Not an extension of JOB_INFO_1W: pNotifyName comes before pDatatype and Status moves from offset
// 56 to 104. A buffer must be read with the struct of the level that was asked for.
typedef struct _JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  struct _devicemodeW* pDevMode;
  LPWSTR pStatus;
  struct _SECURITY_DESCRIPTOR* pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
} JOB_INFO_2W, *PJOB_INFO_2W, *LPJOB_INFO_2W;

// Input of the port monitor's "GetConfigInfo".
typedef struct _CONFIG_INFO_DATA_1 {
  BYTE Reserved[128];
  DWORD dwVersion;
} CONFIG_INFO_DATA_1, *PCONFIG_INFO_DATA_1;

#define MAX_PORTNAME_LEN 64
#define MAX_NETWORKNAME_LEN 49
#define MAX_SNMP_COMMUNITY_STR_LEN 33
#define MAX_QUEUENAME_LEN 33
#define MAX_IPADDR_STR_LEN 16
#define RESERVED_BYTE_ARRAY_SIZE 540

// Output of "GetConfigInfo": the port record of the standard TCP/IP port monitor.
typedef struct _PORT_DATA_1 {
  WCHAR sztPortName[MAX_PORTNAME_LEN];
  DWORD dwVersion;
  DWORD dwProtocol;
  // Size of this record in bytes, 964 for the layout checked below.
  DWORD cbSize;
  DWORD dwReserved;
  // Starts at 144 and takes 49 * 2 = 98 bytes, which puts the community string at 242; that one's
  // 66 bytes end at 308, already a multiple of 4, so dwDoubleSpool follows without padding.
  WCHAR sztHostAddress[MAX_NETWORKNAME_LEN];
  WCHAR sztSNMPCommunity[MAX_SNMP_COMMUNITY_STR_LEN];
  DWORD dwDoubleSpool;
  WCHAR sztQueue[MAX_QUEUENAME_LEN];
  WCHAR sztIPAddress[MAX_IPADDR_STR_LEN];
  // Ends at 410 + 540 = 950, and two bytes of padding bring dwPortNumber to 952. Packing the
  // struct would lose them and move the last three fields.
  BYTE Reserved[RESERVED_BYTE_ARRAY_SIZE];
  DWORD dwPortNumber;
  DWORD dwSNMPEnabled;
  DWORD dwSNMPDevIndex;
} PORT_DATA_1, *PPORT_DATA_1;

// Padding counts in these sizes: two pointers and a DWORD make 20 bytes, rounded up to 24 for the
// 8-byte alignment of the pointers. Arrays of these records step by the rounded size.
static_assert(sizeof(PRINTER_DEFAULTSW) == 24, "PRINTER_DEFAULTSW layout");
static_assert(sizeof(PRINTER_INFO_1W) == 32, "PRINTER_INFO_1W layout");
static_assert(sizeof(PRINTER_INFO_2W) == 136 && offsetof(PRINTER_INFO_2W, pDriverName) == 32 &&
                  offsetof(PRINTER_INFO_2W, pDevMode) == 56 && offsetof(PRINTER_INFO_2W, Attributes) == 104,
              "PRINTER_INFO_2W layout");
static_assert(sizeof(PRINTER_INFO_4W) == 24, "PRINTER_INFO_4W layout");
static_assert(sizeof(PRINTER_INFO_7W) == 16, "PRINTER_INFO_7W layout");
static_assert(sizeof(DRIVER_INFO_2W) == 48 && offsetof(DRIVER_INFO_2W, pDriverPath) == 24, "DRIVER_INFO_2W layout");
static_assert(sizeof(DRIVER_INFO_3W) == 80 && offsetof(DRIVER_INFO_3W, pDependentFiles) == 56, "DRIVER_INFO_3W layout");
static_assert(sizeof(PRINTER_ENUM_VALUESW) == 32 && offsetof(PRINTER_ENUM_VALUESW, pData) == 16,
              "PRINTER_ENUM_VALUESW layout");
static_assert(sizeof(DOC_INFO_1W) == 24, "DOC_INFO_1W layout");
static_assert(sizeof(JOB_INFO_1W) == 96 && offsetof(JOB_INFO_1W, Submitted) == 76, "JOB_INFO_1W layout");
// The 9 string pointers after JobId and its padding put pDevMode at 8 + 72 = 80. Submitted, 16
// bytes from 132, leaves Time at 148 and PagesPrinted at 152; padding rounds 156 up to 160.
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, pDevMode) == 80 &&
                  offsetof(JOB_INFO_2W, Status) == 104 && offsetof(JOB_INFO_2W, Submitted) == 132 &&
                  offsetof(JOB_INFO_2W, PagesPrinted) == 152,
              "JOB_INFO_2W layout");
static_assert(sizeof(CONFIG_INFO_DATA_1) == 132 && offsetof(CONFIG_INFO_DATA_1, dwVersion) == 128,
              "CONFIG_INFO_DATA_1 layout");
static_assert(sizeof(PORT_DATA_1) == 964, "PORT_DATA_1 size");
static_assert(offsetof(PORT_DATA_1, dwVersion) == 128 && offsetof(PORT_DATA_1, dwProtocol) == 132 &&
                  offsetof(PORT_DATA_1, cbSize) == 136 && offsetof(PORT_DATA_1, sztHostAddress) == 144 &&
                  offsetof(PORT_DATA_1, sztSNMPCommunity) == 242 && offsetof(PORT_DATA_1, dwDoubleSpool) == 308 &&
                  offsetof(PORT_DATA_1, sztQueue) == 312 && offsetof(PORT_DATA_1, sztIPAddress) == 378 &&
                  offsetof(PORT_DATA_1, Reserved) == 410 && offsetof(PORT_DATA_1, dwPortNumber) == 952 &&
                  offsetof(PORT_DATA_1, dwSNMPEnabled) == 956 && offsetof(PORT_DATA_1, dwSNMPDevIndex) == 960,
              "PORT_DATA_1 offsets");

extern "C" {
// Printers. A name is a printer name, "\\server\printer", ",XcvPort <port>" or
// "\\server\,XcvPort <port>" (the port monitor's transceive channel), or null
// for the local print server.
WINAPI_EXPORT BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
// Ends the use of a handle from OpenPrinterW, including one opened on a transceive channel.
WINAPI_EXPORT BOOL ClosePrinter(HANDLE hPrinter);
// Normally called twice: with a null buffer and cbBuf 0 it fails with ERROR_INSUFFICIENT_BUFFER
// and puts the byte count in *pcbNeeded, then a buffer of that size gets the record. The count
// covers the strings too, so sizeof the struct is not enough. The printer can change between the
// calls, so the second one may fail the same way.
WINAPI_EXPORT BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// With Level 0 Command carries a PRINTER_CONTROL_ code; with another level pPrinter points to the
// record of that level and Command is 0.
WINAPI_EXPORT BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// The document settings of a printer, answered by its driver's configuration
// module (DrvDocumentPropertySheets): fMode 0 gives the devmode's size;
// without DM_IN_BUFFER the user's devmode of the printer is the input.
WINAPI_EXPORT LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                       struct _devicemodeW* pDevModeOutput, struct _devicemodeW* pDevModeInput,
                                       DWORD fMode);
// The buffer begins with an array of *pcReturned records and the strings they point to come after
// it. Loop by that count; dividing *pcbNeeded by the record size would take string bytes for
// records.
WINAPI_EXPORT BOOL EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                 LPDWORD pcbNeeded, LPDWORD pcReturned);

// Drivers.
WINAPI_EXPORT BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                     DWORD cbBuf, LPDWORD pcbNeeded);
// Returns the path itself as a wide string, with no record around it; cbBuf and *pcbNeeded are
// still bytes.
WINAPI_EXPORT BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                              DWORD cbBuf, LPDWORD pcbNeeded);

// Printer data. The functions answer a Win32 error code; sizes are in bytes.
WINAPI_EXPORT DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                      LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
// For text, cbData covers the terminator: "on" is stored as REG_SZ with (2 + 1) * 2 = 6 bytes.
WINAPI_EXPORT DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                      const BYTE* pData, DWORD cbData);
// Takes no key name: it works on the "PrinterDriverData" key, which GetPrinterDataExW reaches by
// naming it.
WINAPI_EXPORT DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                    LPDWORD pcbNeeded);
WINAPI_EXPORT DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData);
// The sub-key names come back as a NUL-separated list with a final NUL, and cbSubkey counts bytes,
// not characters.
WINAPI_EXPORT DWORD EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey,
                                    LPDWORD pcbSubkey);
// Fills an array of PRINTER_ENUM_VALUESW followed by the names and data they point to. A buffer
// that is too small is reported by the return value, ERROR_MORE_DATA, and not through
// GetLastError.
WINAPI_EXPORT DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                       LPDWORD pcbEnumValues, LPDWORD pnEnumValues);
WINAPI_EXPORT DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);
WINAPI_EXPORT DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName);

// Jobs. StartDocPrinterW answers the job id, 0 on failure.
WINAPI_EXPORT DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
// The order of calls on one handle is StartDocPrinterW, then StartPagePrinter, WritePrinter and
// EndPagePrinter for each page, then EndDocPrinter.
WINAPI_EXPORT BOOL StartPagePrinter(HANDLE hPrinter);
// cbBuf is in bytes. Check *pcWritten as well as the result and send the rest again when it is
// smaller than cbBuf.
WINAPI_EXPORT BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
WINAPI_EXPORT BOOL EndPagePrinter(HANDLE hPrinter);
WINAPI_EXPORT BOOL EndDocPrinter(HANDLE hPrinter);
// Drops the document in progress, where EndDocPrinter completes it for printing.
WINAPI_EXPORT BOOL AbortPrinter(HANDLE hPrinter);
WINAPI_EXPORT BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
// The printer's jobs from the FirstJob-th (0 the first), at most NoJobs, in
// the order they were spooled; level 1.
WINAPI_EXPORT BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                             LPDWORD pcbNeeded, LPDWORD pcReturned);
// Level 0 with JOB_CONTROL_DELETE or JOB_CONTROL_CANCEL: the job leaves the
// spooler with its spool file.
WINAPI_EXPORT BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);

// Port monitor transceive call (a handle opened on ",XcvPort <port>").
WINAPI_EXPORT BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                            DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus);
}
