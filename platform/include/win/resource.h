// Resources in modules (FindResourceW, LoadResource, LoadStringW, LoadImageW,
// dialogs by name) and the image views of imagehlp's ImageDirectoryEntryToData.
//
// A module is an ELF object: its resources are the table its build embeds
// (tesnav/ModuleImage.h). On first use the stand-in lays that table out as a
// PE resource tree inside the module's own image area, so that the resource
// directory, the data that LoadResource hands out and the bytes a caller
// patches through the directory are one and the same memory, at RVAs from
// the module base. The import directory is laid out the same way over the
// import slots the module calls through.
#pragma once
#include "win/base.h"
#include "win/user.h"

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000u
#define LR_LOADFROMFILE 0x00000010u
#define LR_DEFAULTSIZE 0x00000040u
#define LR_SHARED 0x00008000u
#define LR_CREATEDIBSECTION 0x00002000u

#define IMAGE_DIRECTORY_ENTRY_EXPORT 0
#define IMAGE_DIRECTORY_ENTRY_IMPORT 1
#define IMAGE_DIRECTORY_ENTRY_RESOURCE 2
#define IMAGE_ORDINAL_FLAG64 0x8000000000000000ull
#define IMAGE_RESOURCE_NAME_IS_STRING 0x80000000u
#define IMAGE_RESOURCE_DATA_IS_DIRECTORY 0x80000000u

typedef struct _IMAGE_IMPORT_DESCRIPTOR {
  DWORD OriginalFirstThunk;
  DWORD TimeDateStamp;
  DWORD ForwarderChain;
  DWORD Name;
  DWORD FirstThunk;
} IMAGE_IMPORT_DESCRIPTOR, *PIMAGE_IMPORT_DESCRIPTOR;

typedef struct _IMAGE_THUNK_DATA64 {
  ULONGLONG u1;
} IMAGE_THUNK_DATA64, *PIMAGE_THUNK_DATA64;

typedef struct _IMAGE_IMPORT_BY_NAME {
  WORD Hint;
  CHAR Name[1];
} IMAGE_IMPORT_BY_NAME, *PIMAGE_IMPORT_BY_NAME;

typedef struct _IMAGE_RESOURCE_DIRECTORY {
  DWORD Characteristics;
  DWORD TimeDateStamp;
  WORD MajorVersion;
  WORD MinorVersion;
  WORD NumberOfNamedEntries;
  WORD NumberOfIdEntries;
} IMAGE_RESOURCE_DIRECTORY, *PIMAGE_RESOURCE_DIRECTORY;

typedef struct _IMAGE_RESOURCE_DIRECTORY_ENTRY {
  DWORD Name;
  DWORD OffsetToData;
} IMAGE_RESOURCE_DIRECTORY_ENTRY, *PIMAGE_RESOURCE_DIRECTORY_ENTRY;

typedef struct _IMAGE_RESOURCE_DIR_STRING_U {
  WORD Length;
  WCHAR NameString[1];
} IMAGE_RESOURCE_DIR_STRING_U, *PIMAGE_RESOURCE_DIR_STRING_U;

typedef struct _IMAGE_RESOURCE_DATA_ENTRY {
  DWORD OffsetToData;
  DWORD Size;
  DWORD CodePage;
  DWORD Reserved;
} IMAGE_RESOURCE_DATA_ENTRY, *PIMAGE_RESOURCE_DATA_ENTRY;

static_assert(sizeof(IMAGE_IMPORT_DESCRIPTOR) == 20, "IMAGE_IMPORT_DESCRIPTOR");
static_assert(sizeof(IMAGE_THUNK_DATA64) == 8, "IMAGE_THUNK_DATA64");
static_assert(offsetof(IMAGE_IMPORT_BY_NAME, Name) == 2, "IMAGE_IMPORT_BY_NAME");
static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY) == 16, "IMAGE_RESOURCE_DIRECTORY");
static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY) == 8, "IMAGE_RESOURCE_DIRECTORY_ENTRY");
static_assert(sizeof(IMAGE_RESOURCE_DATA_ENTRY) == 16, "IMAGE_RESOURCE_DATA_ENTRY");

extern "C" {
// NULL module: the program. Names and types are ids (MAKEINTRESOURCEW) or
// names compared without regard to case; "#123" is the id 123. Language 0
// takes the first language. Errors: ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_RESOURCE_DATA_NOT_FOUND (no table).
WINAPI_EXPORT HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
WINAPI_EXPORT HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
WINAPI_EXPORT HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WINAPI_EXPORT LPVOID LockResource(HGLOBAL data);
WINAPI_EXPORT DWORD SizeofResource(HMODULE module, HRSRC resource);
WINAPI_EXPORT BOOL FreeResource(HGLOBAL data);
// size 0: *buffer receives a read-only pointer to the text (not terminated).
WINAPI_EXPORT int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
// IMAGE_BITMAP from a file (LR_LOADFROMFILE) or an RT_BITMAP resource;
// IMAGE_ICON / IMAGE_CURSOR: the system ones, or a module's group resource.
WINAPI_EXPORT HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
WINAPI_EXPORT HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
WINAPI_EXPORT HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
WINAPI_EXPORT INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
// version: answered from the table of tesnav/VersionInfo.h, else from the
// version record of the file itself (tesnav/VersionRecord.h); a file without
// either fails with ERROR_RESOURCE_TYPE_NOT_FOUND (a missing one with
// ERROR_FILE_NOT_FOUND). VerQueryValueW knows
// "\VarFileInfo\Translation" (WORD pairs) and
// "\StringFileInfo\<language><code page>\<name>" (the text; the length counts
// the terminator).
WINAPI_EXPORT DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle);
WINAPI_EXPORT BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD size, LPVOID data);
WINAPI_EXPORT BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);
// imagehlp: the resource (2) or import (1) directory of a loaded module, laid
// out inside the module's image area; NULL for other indexes or a module
// without an embedded image table.
WINAPI_EXPORT PVOID ImageDirectoryEntryToData(PVOID base, BOOLEAN mappedAsImage, USHORT directory, PULONG size);
}
