// The four exports of the job ticket generator (JobTicket_DllName,
// gr_scope), as the graphics module binds them by name.
#pragma once

#include <cstdint>

#include "windows.h"

class CriticalSection;

extern "C" {
// names: {driver name, printer local folder name}, read during the call only.
typedef void* (*TJT_initializeFn)(HMODULE module, CriticalSection* lock, const WCHAR* const* names);
typedef void (*TJT_finalizeFn)(void* generator);
// Event 0 start of job, 1 end of job; extra: the job's four-word record
// {PaperDB, MediaTypeDB, TrackIDWrapper, Encrypt}; settings: NUL-terminated
// UTF-8 JSON. The text lives in the generator's heap until released; length
// gets its byte count, 0 with null for nothing, -1 with null for an error.
typedef char* (*TJT_createCommandFn)(void* generator, int32_t event, void* const* extra, const char* settings,
                                     int32_t* length);
typedef void (*TJT_releaseCommandFn)(void* generator, char* command);
}

namespace jobticket {
constexpr int32_t kStartJob = 0;
constexpr int32_t kEndJob = 1;
}  // namespace jobticket
