// The named file mutexes this module keeps open after their operations, so
// that the next operation on a path used a moment ago opens the existing
// mutex instead of making it anew (on the stand-in, making one opens and
// locks its files). The mutexes stay what they are between processes: each
// operation still waits for its path's mutex and releases it at its end; an
// open handle only keeps the object alive, as any holder's does.
//
// At most kKeptFileMutexes names are kept, the least recently used given up
// first; the rest are closed when the module unloads.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t kKeptFileMutexes = 256;

// Keeps a handle of the named file mutex (CreateFileMutex) open, or marks it
// used when one is kept already. The last error is left as it was.
void KeepFileMutexOpen(const std::u16string& name);
