// Files, folders, find, file mappings and the shlwapi path tests.
//
// Paths are in Windows form (either separator; see tesnav/Paths.h). Share
// modes are enforced between the handles of one process. File attributes
// (read-only, hidden, system, archive) are kept per file; a read-only file
// cannot be opened for writing or deleted (ERROR_ACCESS_DENIED).
#pragma once
#include "win/base.h"
#include "win/error.h"
#include "win/security.h"

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define FILE_READ_DATA 0x0001u
#define FILE_LIST_DIRECTORY 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_EA 0x0008u
#define FILE_WRITE_EA 0x0010u
#define FILE_EXECUTE 0x0020u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u
#define FILE_ALL_ACCESS 0x001F01FFu
#define FILE_GENERIC_READ 0x00120089u
#define FILE_GENERIC_WRITE 0x00120116u
#define FILE_GENERIC_EXECUTE 0x001200A0u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800u
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define COPY_FILE_FAIL_IF_EXISTS 0x00000001u

#define PAGE_READONLY_MAPPING 0x02u
#define SEC_COMMIT 0x08000000u
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_CURRENT_DIRECTORY
#define ERROR_CURRENT_DIRECTORY 16L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    } s;
    PVOID Pointer;
  } u;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;
static_assert(sizeof(OVERLAPPED) == 32, "OVERLAPPED, 64-bit");

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
static_assert(sizeof(WIN32_FIND_DATAW) == 592, "WIN32_FIND_DATAW");
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44, "cFileName");

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36, "WIN32_FILE_ATTRIBUTE_DATA");

typedef struct _BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;
static_assert(sizeof(BY_HANDLE_FILE_INFORMATION) == 52, "BY_HANDLE_FILE_INFORMATION");

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

extern "C" {
// Errors: ERROR_FILE_NOT_FOUND (no file), ERROR_PATH_NOT_FOUND (no folder),
// ERROR_FILE_EXISTS (CREATE_NEW), ERROR_ALREADY_EXISTS (CREATE_ALWAYS and
// OPEN_ALWAYS over an existing file, with success), ERROR_ACCESS_DENIED,
// ERROR_SHARING_VIOLATION. Folders open only with FILE_FLAG_BACKUP_SEMANTICS.
WINAPI_EXPORT HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                 LPSECURITY_ATTRIBUTES attributes, DWORD creationDisposition, DWORD flagsAndAttributes,
                                 HANDLE templateFile);
// The narrow name is in the thread code page.
WINAPI_EXPORT HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                 LPSECURITY_ATTRIBUTES attributes, DWORD creationDisposition, DWORD flagsAndAttributes,
                                 HANDLE templateFile);
WINAPI_EXPORT BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
WINAPI_EXPORT BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                             LPOVERLAPPED overlapped);
WINAPI_EXPORT DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
WINAPI_EXPORT BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPointer, DWORD moveMethod);
WINAPI_EXPORT DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
WINAPI_EXPORT BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize);
WINAPI_EXPORT DWORD GetFileType(HANDLE file);
WINAPI_EXPORT BOOL SetEndOfFile(HANDLE file);
WINAPI_EXPORT BOOL FlushFileBuffers(HANDLE file);
WINAPI_EXPORT BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime,
                               LPFILETIME lastWriteTime);
// NULL leaves a time unchanged.
WINAPI_EXPORT BOOL SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                               const FILETIME* lastWriteTime);
WINAPI_EXPORT BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
WINAPI_EXPORT BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);
WINAPI_EXPORT BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);

WINAPI_EXPORT DWORD GetFileAttributesW(LPCWSTR fileName);
WINAPI_EXPORT DWORD GetFileAttributesA(LPCSTR fileName);
WINAPI_EXPORT BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information);
WINAPI_EXPORT BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
WINAPI_EXPORT BOOL DeleteFileW(LPCWSTR fileName);
WINAPI_EXPORT BOOL DeleteFileA(LPCSTR fileName);
WINAPI_EXPORT BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName);
WINAPI_EXPORT BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags);
WINAPI_EXPORT BOOL CopyFileW(LPCWSTR existingName, LPCWSTR newName, BOOL failIfExists);
WINAPI_EXPORT BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists);
// ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND (the parent is missing).
WINAPI_EXPORT BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES attributes);
WINAPI_EXPORT BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes);
// ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY (not a folder).
WINAPI_EXPORT BOOL RemoveDirectoryW(LPCWSTR pathName);

// Pattern in the last component: '*' any run, '?' one character (none at the
// end of the name), matched case-insensitively; "*.*" matches every name.
// "." and ".." are listed for a pattern that matches them. ERROR_FILE_NOT_FOUND
// when nothing matches; FindNextFileW ends with ERROR_NO_MORE_FILES.
WINAPI_EXPORT HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
WINAPI_EXPORT BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData);
WINAPI_EXPORT BOOL FindClose(HANDLE find);

// Pure text operation: resolves "." and "..", joins a relative path to the
// current folder. Result length without NUL, or the size needed with NUL
// when the buffer is too small.
WINAPI_EXPORT DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
WINAPI_EXPORT DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength);
WINAPI_EXPORT DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
WINAPI_EXPORT BOOL SetCurrentDirectoryW(LPCWSTR pathName);
// unique 0: a new unique name is created as an empty file; otherwise the name
// is only formed (prefix: first three characters, hex number, ".tmp").
WINAPI_EXPORT UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
WINAPI_EXPORT BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailable,
                                       PULARGE_INTEGER totalBytes, PULARGE_INTEGER totalFreeBytes);

// File mappings of a file handle (mmap, MAP_SHARED).
WINAPI_EXPORT HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                        DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name);
WINAPI_EXPORT LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                                   SIZE_T bytes);
WINAPI_EXPORT BOOL UnmapViewOfFile(LPCVOID base);
WINAPI_EXPORT BOOL FlushViewOfFile(LPCVOID base, SIZE_T bytes);

// shlwapi.
WINAPI_EXPORT BOOL PathFileExistsW(LPCWSTR path);
WINAPI_EXPORT BOOL PathIsDirectoryW(LPCWSTR path);
// Case-insensitive '*' / '?' match of the name; the spec may list several
// patterns separated by ';' (leading blanks of each are skipped).
WINAPI_EXPORT BOOL PathMatchSpecW(LPCWSTR file, LPCWSTR spec);
}
