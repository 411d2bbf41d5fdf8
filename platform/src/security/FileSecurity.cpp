/*
 * Builds a self-relative security descriptor for a host file that holds at most an owner. Group
 * and access lists stay absent even when requested. The file is checked first, then the size is
 * reported, and the descriptor is written only if the buffer can hold it.
 */
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "../Internal.h"

using namespace tesnav::detail;

extern "C" {

BOOL GetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR sd, DWORD length,
                      LPDWORD lengthNeeded) {
  if (!fileName || !lengthNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = hostPath(fileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(win32FromErrno(errno));
    return FALSE;
  }
  std::vector<BYTE> owner;
  if (requested & OWNER_SECURITY_INFORMATION) {
    owner = fileOwner(path);
    if (owner.empty()) owner = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};  // S-1-5-32-544
  }
  const DWORD needed = static_cast<DWORD>(sizeof(SECURITY_DESCRIPTOR_RELATIVE) + owner.size());
  *lengthNeeded = needed;
  // The needed size is already stored, so a first call with a null buffer learns it: 20 + 16 = 36
  // bytes with the fallback owner.
  if (!sd || length < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  SECURITY_DESCRIPTOR_RELATIVE header{};
  header.Revision = SECURITY_DESCRIPTOR_REVISION;
  header.Control = SE_SELF_RELATIVE;
  // This is an offset from the descriptor's start, not a pointer; 0 means no owner.
  header.Owner = owner.empty() ? 0 : static_cast<DWORD>(sizeof header);
  auto* out = static_cast<BYTE*>(sd);
  std::memcpy(out, &header, sizeof header);
  if (!owner.empty()) std::memcpy(out + sizeof header, owner.data(), owner.size());
  return TRUE;
}

}  // extern "C"
