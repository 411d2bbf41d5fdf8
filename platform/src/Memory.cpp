/*
 * Backs the Windows heap, local, global, virtual and process memory calls with malloc, mmap and
 * mprotect. The heap, local and global families share allocate and reallocate, which hand out a
 * pointer just past a size header, so such a pointer has to be freed through these calls and not
 * with plain free. The virtual calls deal in whole pages and turn PAGE_ constants into PROT_ bits
 * in one place. Failures are reported through SetLastError along with a null, FALSE or -1 result.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Internal.h"

namespace {

// Every block starts with its size, so HeapSize/LocalSize can answer.
constexpr size_t kHeader = 16;

void* allocate(SIZE_T bytes, bool zero) {
  // Keeps bytes + kHeader from wrapping: SIZE_MAX plus 16 would come out as 15 and yield a tiny
  // block that claims a huge size.
  if (bytes > (SIZE_T(1) << 48)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* raw = static_cast<unsigned char*>(zero ? std::calloc(1, bytes + kHeader) : std::malloc(bytes + kHeader));
  if (!raw) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(raw, &bytes, sizeof bytes);
  // Stepping by 16 bytes preserves 16-byte alignment of the raw block. A request for 0 bytes still
  // gets a non-null pointer, since the header is allocated anyway.
  return raw + kHeader;
}

// Valid just for non-null pointers that allocate or reallocate returned; callers check for null
// first.
unsigned char* rawOf(LPCVOID p) { return const_cast<unsigned char*>(static_cast<const unsigned char*>(p)) - kHeader; }

SIZE_T sizeOf(LPCVOID p) {
  SIZE_T bytes;
  std::memcpy(&bytes, rawOf(p), sizeof bytes);
  return bytes;
}

void* reallocate(LPVOID p, SIZE_T bytes, bool zero) {
  if (!p) return allocate(bytes, zero);
  // Read before realloc, which may release the old block, and before the header is overwritten
  // with the new size.
  SIZE_T old = sizeOf(p);
  auto* raw = static_cast<unsigned char*>(std::realloc(rawOf(p), bytes + kHeader));
  if (!raw) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(raw, &bytes, sizeof bytes);
  // Growing from 100 to 150 bytes clears the 50 bytes from raw offset 116 on; the old content
  // stays.
  if (zero && bytes > old) std::memset(raw + kHeader + old, 0, bytes - old);
  return raw + kHeader;
}

int heapTag;
HANDLE processHeap() { return &heapTag; }

// Looks at the low byte alone, so modifier bits above it are dropped. No PROT_ combination is
// negative, which leaves -1 free to mean an unsupported value.
int protection(DWORD protect) {
  switch (protect & 0xFF) {
    case PAGE_NOACCESS:
      return PROT_NONE;
    case PAGE_READONLY:
      return PROT_READ;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
      return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE:
      return PROT_EXEC;
    case PAGE_EXECUTE_READ:
      return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE:
      return PROT_READ | PROT_WRITE | PROT_EXEC;
    default:
      return -1;
  }
}

}  // namespace

extern "C" {

HANDLE GetProcessHeap() { return processHeap(); }

LPVOID HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes) { return allocate(bytes, (flags & HEAP_ZERO_MEMORY) != 0); }

LPVOID HeapReAlloc(HANDLE, DWORD flags, LPVOID memory, SIZE_T bytes) {
  // reallocate would treat null as a new allocation, which LocalReAlloc lets through; the heap
  // call refuses it.
  if (!memory) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
    if (bytes > sizeOf(memory)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    return memory;
  }
  return reallocate(memory, bytes, (flags & HEAP_ZERO_MEMORY) != 0);
}

BOOL HeapFree(HANDLE, DWORD, LPVOID memory) {
  if (memory) std::free(rawOf(memory));
  return TRUE;
}

SIZE_T HeapSize(HANDLE, DWORD, LPCVOID memory) {
  if (!memory) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Zero is a valid block size, so failure needs another value.
    return static_cast<SIZE_T>(-1);
  }
  return sizeOf(memory);
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return allocate(bytes, (flags & LMEM_ZEROINIT) != 0); }

HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags) {
  return reallocate(memory, bytes, (flags & LMEM_ZEROINIT) != 0);
}

HLOCAL LocalFree(HLOCAL memory) {
  if (memory) std::free(rawOf(memory));
  return nullptr;
}

SIZE_T LocalSize(HLOCAL memory) { return memory ? sizeOf(memory) : 0; }
// A local handle is the data pointer itself, so there is nothing to lock and no lock count to
// keep.
LPVOID LocalLock(HLOCAL memory) { return memory; }
BOOL LocalUnlock(HLOCAL) { return FALSE; }

// Global memory is local memory (the flags have the same values).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return LocalAlloc(flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) { return LocalReAlloc(memory, bytes, flags); }
HGLOBAL GlobalFree(HGLOBAL memory) { return LocalFree(memory); }
SIZE_T GlobalSize(HGLOBAL memory) { return LocalSize(memory); }
LPVOID GlobalLock(HGLOBAL memory) { return LocalLock(memory); }
BOOL GlobalUnlock(HGLOBAL memory) { return LocalUnlock(memory); }

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD, DWORD protect) {
  int prot = protection(protect);
  if (prot < 0 || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* p = mmap(address, size, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return p;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD) {
  // The size of a mapping made by VirtualAlloc is not recorded: callers pass 0
  // with MEM_RELEASE on Windows; unmap one page then unless a size is given.
  if (!address) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return munmap(address, size ? size : static_cast<size_t>(sysconf(_SC_PAGESIZE))) == 0 ? TRUE : FALSE;
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, PDWORD oldProtect) {
  int prot = protection(newProtect);
  if (prot < 0 || !oldProtect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // mprotect wants a page-aligned start. With 4096-byte pages, address 0x5010 and size 0x20 give
  // start 0x5000 and length 0x30, which the kernel extends to the whole page.
  uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
  uintptr_t end = reinterpret_cast<uintptr_t>(address) + size;
  if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  *oldProtect = PAGE_EXECUTE_READ;  // the previous protection is not queried
  return TRUE;
}

BOOL WriteProcessMemory(HANDLE process, LPVOID base, LPCVOID buffer, SIZE_T size, SIZE_T* written) {
  // Accepts the pseudo handle or a real handle to this same process, so the copy can be a plain
  // memmove within one address space.
  if (process != tesnav::detail::currentProcessHandle() && GetProcessId(process) != GetCurrentProcessId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::memmove(base, buffer, size);
  if (written) *written = size;
  return TRUE;
}

BOOL ReadProcessMemory(HANDLE process, LPCVOID base, LPVOID buffer, SIZE_T size, SIZE_T* read) {
  if (process != tesnav::detail::currentProcessHandle() && GetProcessId(process) != GetCurrentProcessId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::memmove(buffer, base, size);
  if (read) *read = size;
  return TRUE;
}

// Rounds halves away from zero: -5 * 3 / 2 has product -15 and gives -((15 + 1) / 2) = -8. The
// 64-bit product of two 32-bit values cannot overflow.
INT MulDiv(INT number, INT numerator, INT denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t d = denominator;
  // Moves the sign into the product so that the rounding below works with a positive divisor; in
  // 64 bits even INT32_MIN can be negated.
  if (d < 0) {
    d = -d;
    product = -product;
  }
  int64_t result = product >= 0 ? (product + d / 2) / d : -((-product + d / 2) / d);
  // An out-of-range quotient returns -1, the same value as a zero denominator or a true result of
  // -1.
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<INT>(result);
}

}  // extern "C"
