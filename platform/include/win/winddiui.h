// Printer-interface DDI: the codes and records the spooler and GDI hand to a
// printer driver's interface module (device capabilities, document events,
// printer and driver events, devmode conversion, driver upgrade).
#pragma once
#include <cstddef>

#include "win/base.h"
#include "win/ddi.h"
#include "win/spool.h"

// DrvDeviceCapabilities
#define DC_FIELDS 1u
// DC_PAPERS, DC_PAPERSIZE and DC_PAPERNAMES describe the same forms as parallel arrays, so a
// driver must answer them with equal counts and in one order, because callers match entries by
// index.
#define DC_PAPERS 2u
#define DC_PAPERSIZE 3u
#define DC_MINEXTENT 4u
#define DC_MAXEXTENT 5u
#define DC_BINS 6u
#define DC_DUPLEX 7u
#define DC_SIZE 8u
#define DC_EXTRA 9u
#define DC_VERSION 10u
#define DC_DRIVER 11u
// Pairs with DC_BINS by index; each name fills a fixed 24-character slot, whatever its length.
#define DC_BINNAMES 12u
#define DC_ENUMRESOLUTIONS 13u
#define DC_FILEDEPENDENCIES 14u
#define DC_TRUETYPE 15u
#define DC_PAPERNAMES 16u
#define DC_ORIENTATION 17u
#define DC_COPIES 18u
#define DC_BINADJUST 19u
#define DC_EMF_COMPLIANT 20u
#define DC_DATATYPE_PRODUCED 21u
#define DC_COLLATE 22u
#define DC_MANUFACTURER 23u
#define DC_MODEL 24u
#define DC_PERSONALITY 25u
#define DC_PRINTRATE 26u
#define DC_PRINTRATEUNIT 27u
#define DC_PRINTERMEM 28u
#define DC_MEDIAREADY 29u
#define DC_STAPLE 30u
#define DC_PRINTRATEPPM 31u
#define DC_COLORDEVICE 32u
#define DC_NUP 33u
#define DC_MEDIATYPENAMES 34u
#define DC_MEDIATYPES 35u

// DC_TRUETYPE answer bits
#define DCTT_BITMAP 0x0000001u
// These are bits to be ORed: bitmap plus download gives 0x3.
#define DCTT_DOWNLOAD 0x0000002u
#define DCTT_SUBDEV 0x0000004u
#define DCTT_DOWNLOAD_OUTLINE 0x0000008u

// DrvDocumentEvent
#define DOCUMENTEVENT_FIRST 1
// Shares the value 1 with DOCUMENTEVENT_FIRST, which is a range bound and not an event of its own.
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
// Numbers don't follow call order: the start-document pre and post events are 13 and 14, above
// ENDDOC's 8.
#define DOCUMENTEVENT_STARTDOCPRE 13
#define DOCUMENTEVENT_STARTDOCPOST 14
// One past the highest event, 14, so a range check is FIRST <= event < LAST.
#define DOCUMENTEVENT_LAST 15

// Nonzero like success, so a plain truth test can't tell failure from success; compare the values.
#define DOCUMENTEVENT_FAILURE (-1)
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_SUCCESS 1

typedef struct _DOCEVENT_CREATEDCPRE {
  LPWSTR pszDriver;
  LPWSTR pszDevice;
  DEVMODEW* pdm;
  BOOL bIC;
} DOCEVENT_CREATEDCPRE, *PDCEVENT_CREATEDCPRE;
static_assert(sizeof(DOCEVENT_CREATEDCPRE) == 32 && offsetof(DOCEVENT_CREATEDCPRE, bIC) == 24,
              "DOCEVENT_CREATEDCPRE layout");

// DrvPrinterEvent
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7
// Goes in the flags argument, not the event code, where the same value 1 would mean
// ADD_CONNECTION.
#define PRINTER_EVENT_FLAG_NO_UI 0x00000001u

// DrvDriverEvent
#define DRIVER_EVENT_INITIALIZE 0x00000001u
#define DRIVER_EVENT_DELETE 0x00000002u

// DrvConvertDevMode
#define CDM_CONVERT 0x01u
#define CDM_CONVERT351 0x02u
#define CDM_DRIVER_DEFAULT 0x04u

// DrvUpgradePrinter
typedef struct _DRIVER_UPGRADE_INFO_1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
} DRIVER_UPGRADE_INFO_1, *PDRIVER_UPGRADE_INFO_1;
static_assert(sizeof(DRIVER_UPGRADE_INFO_1) == 16, "DRIVER_UPGRADE_INFO_1 layout");

// Starts with the two level 1 pointers at the same offsets. cVersion then sits at 16 with 4 bytes
// of padding, and ten pointers from 24 give 104 bytes.
typedef struct _DRIVER_UPGRADE_INFO_2 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
  // A list of strings, each ending in a null, closed by one more null.
  LPWSTR pszzPreviousNames;
} DRIVER_UPGRADE_INFO_2, *PDRIVER_UPGRADE_INFO_2;
static_assert(offsetof(DRIVER_UPGRADE_INFO_2, pName) == 24 && sizeof(DRIVER_UPGRADE_INFO_2) == 104,
              "DRIVER_UPGRADE_INFO_2 layout");

// DrvDocumentPropertySheets / DrvDevicePropertySheets
#ifndef DM_OUT_BUFFER
#define DM_UPDATE 1u
#define DM_COPY 2u
#define DM_PROMPT 4u
#define DM_MODIFY 8u
// The OUT and IN names alias the four bits above: DM_IN_BUFFER | DM_OUT_BUFFER is 8 | 2 = 10.
#define DM_OUT_DEFAULT DM_UPDATE
#define DM_OUT_BUFFER DM_COPY
#define DM_IN_PROMPT DM_PROMPT
#define DM_IN_BUFFER DM_MODIFY
#endif

// The two WORDs take 4 bytes and padding 4 more, so hPrinter lands at 8 and pdmIn at 24.
typedef struct _DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  // Holds the DM_ bits, which tell which of pdmIn and pdmOut apply.
  DWORD fMode;
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48 && offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24 &&
                  offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40 && offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44,
              "DOCUMENTPROPERTYHEADER layout");

// Carried in DEVICEPROPERTYHEADER's Flags, a 16-bit field, so any added flag must fit in 0xFFFF.
#define DPS_NOPERMISSION 0x00000001u

typedef struct _DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24 && offsetof(DEVICEPROPERTYHEADER, pszPrinterName) == 16,
              "DEVICEPROPERTYHEADER layout");
