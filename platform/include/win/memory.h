// Process heap, local and global memory, page protection and MulDiv.
#pragma once
#include <cstring>

#include "win/base.h"
#include "win/error.h"

#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010u

#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define PAGE_EXECUTE 0x10u
#define PAGE_EXECUTE_READ 0x20u
#define PAGE_EXECUTE_READWRITE 0x40u

#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_RELEASE 0x00008000u
#define MEM_DECOMMIT 0x00004000u

#define ZeroMemory(p, n) std::memset((p), 0, (n))
#define SecureZeroMemory(p, n) std::memset((p), 0, (n))
#define FillMemory(p, n, v) std::memset((p), (v), (n))
#define CopyMemory(d, s, n) std::memcpy((d), (s), (n))
#define MoveMemory(d, s, n) std::memmove((d), (s), (n))

extern "C" {
// One process heap; every block records its size. Failure gives NULL with
// ERROR_NOT_ENOUGH_MEMORY.
WINAPI_EXPORT HANDLE GetProcessHeap();
WINAPI_EXPORT LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
WINAPI_EXPORT LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes);
WINAPI_EXPORT BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
WINAPI_EXPORT SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID memory);

// Local and global memory: blocks are never moved, so the handle is the pointer.
// LocalFree/GlobalFree return NULL on success and the block on failure.
WINAPI_EXPORT HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
WINAPI_EXPORT HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags);
WINAPI_EXPORT HLOCAL LocalFree(HLOCAL memory);
WINAPI_EXPORT SIZE_T LocalSize(HLOCAL memory);
WINAPI_EXPORT LPVOID LocalLock(HLOCAL memory);
WINAPI_EXPORT BOOL LocalUnlock(HLOCAL memory);
WINAPI_EXPORT HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
WINAPI_EXPORT HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
WINAPI_EXPORT HGLOBAL GlobalFree(HGLOBAL memory);
WINAPI_EXPORT SIZE_T GlobalSize(HGLOBAL memory);
WINAPI_EXPORT LPVOID GlobalLock(HGLOBAL memory);
WINAPI_EXPORT BOOL GlobalUnlock(HGLOBAL memory);

// Pages (mmap/mprotect).
WINAPI_EXPORT LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
WINAPI_EXPORT BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
WINAPI_EXPORT BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, PDWORD oldProtect);
// Only the current process (GetCurrentProcess()) can be written.
WINAPI_EXPORT BOOL WriteProcessMemory(HANDLE process, LPVOID base, LPCVOID buffer, SIZE_T size, SIZE_T* written);
WINAPI_EXPORT BOOL ReadProcessMemory(HANDLE process, LPCVOID base, LPVOID buffer, SIZE_T size, SIZE_T* read);

// number * numerator / denominator with 64-bit intermediate, rounded half away
// from zero; -1 when denominator is 0 or the result overflows 32 bits.
WINAPI_EXPORT INT MulDiv(INT number, INT numerator, INT denominator);
}
