// COM for GUI sessions on Windows versions before 6: initialised before the
// first session of the process and uninitialised after the last. The count
// is the process's own, changed under the host's module lock.
#pragma once
#include <cstdint>

class CriticalSection;

namespace ComUsage {

// A null lock raises "Critical Section NULL.", which both swallow: nothing happens.
void addRef(CriticalSection* lock);
void release(CriticalSection* lock);
int32_t sessionCount();

}  // namespace ComUsage
