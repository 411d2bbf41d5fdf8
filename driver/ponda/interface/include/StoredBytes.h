// The coding of stored job-code bytes through the job-code client:
// translation D before a write, E after a read, nothing added around them.
#pragma once

#include <vector>

#include "windows.h"

class Encrypt;

// False without a client, or when bytes that were given code to nothing (a
// failing job-code library), so that nothing empty replaces stored data.
bool encodeStoredBytes(Encrypt* encrypt, const std::vector<BYTE>& plain, std::vector<BYTE>& coded);
// The same rule backwards; plain is changed only on success.
bool decodeStoredBytes(Encrypt* encrypt, const std::vector<BYTE>& coded, std::vector<BYTE>& plain);
// Whether the client codes at all: a probe comes back as it went. Stored
// bytes that do not decode while it does are damaged.
bool storedBytesCodable(Encrypt* encrypt);
