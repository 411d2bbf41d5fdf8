// Debugger output, system message texts and debugger queries.
// OutputDebugString text goes to stderr when TESNAV_DEBUG is set, and to the
// capture of tesnav/Debug.h when a test has started one.
#pragma once
#include <cstdarg>

#include "win/base.h"
#include "win/error.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif

// Structured-exception records, for code that translates them. Nothing raises
// them on Linux: a fault is a signal, not an exception.
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_MAXIMUM_PARAMETERS 15

typedef struct _EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  struct _EXCEPTION_RECORD* ExceptionRecord;
  PVOID ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD, *PEXCEPTION_RECORD;
static_assert(sizeof(EXCEPTION_RECORD) == 152, "EXCEPTION_RECORD, 64-bit");

typedef struct _CONTEXT CONTEXT, *PCONTEXT;  // never filled in

typedef struct _EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  PCONTEXT ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS;

extern "C" {
WINAPI_EXPORT void OutputDebugStringW(LPCWSTR text);
WINAPI_EXPORT void OutputDebugStringA(LPCSTR text);
WINAPI_EXPORT BOOL IsDebuggerPresent();
// No-op (there is no debugger to break into).
WINAPI_EXPORT void DebugBreak();
// FROM_SYSTEM: the system text of a Win32 error code (English, ending in
// "\r\n"); FROM_STRING: the format with %1..%99 inserts unless IGNORE_INSERTS.
// With ALLOCATE_BUFFER, buffer is an LPWSTR* that receives a LocalAlloc block.
// Characters written without NUL; 0 with ERROR_MR_MID_NOT_FOUND for an
// unknown code.
WINAPI_EXPORT DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                                   DWORD size, va_list* arguments);
}
