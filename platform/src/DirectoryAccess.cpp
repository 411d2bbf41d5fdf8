// Folder access lists in POSIX modes: what a folder's DACL grants to every
// user (Everyone, Users, Authenticated Users, Interactive) becomes the group
// and other bits; the owner keeps full access.
#include <sys/stat.h>

#include "windows.h"

namespace {

bool isEveryUser(PSID sid) {
  if (!sid || !IsValidSid(sid)) return false;
  const BYTE* authority = GetSidIdentifierAuthority(sid)->Value;
  BYTE count = *GetSidSubAuthorityCount(sid);
  if (authority[5] == 1 && count == 1) return *GetSidSubAuthority(sid, 0) == 0;  // Everyone
  if (authority[5] != 5) return false;
  DWORD first = *GetSidSubAuthority(sid, 0);
  if (count == 1) return first == 11 || first == 4;                        // Authenticated, Interactive
  return count == 2 && first == 32 && *GetSidSubAuthority(sid, 1) == 545;  // BUILTIN\Users
}

const DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_LIST_DIRECTORY | 0x00000008u /*read EA*/;
// Adding files lets every user write in the folder. Adding subfolders alone
// does not: a mode cannot hold other users to subfolders, so such a folder
// stays writable by its owner only (the system and the administrators).
const DWORD kAddRights = GENERIC_WRITE | GENERIC_ALL | 0x00000002u /*add file*/;
const DWORD kDeleteRights = GENERIC_WRITE | GENERIC_ALL | 0x00000040u /*delete child*/ | DELETE;

}  // namespace

// Mode for a new folder; 0777 (under the umask) without a DACL, as Windows
// then applies the inherited defaults.
extern "C" __attribute__((visibility("hidden"))) mode_t directoryModeFromSecurity(const SECURITY_ATTRIBUTES* attributes,
                                                                                  bool& exact) {
  exact = false;
  if (!attributes || !attributes->lpSecurityDescriptor) return 0777;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(attributes->lpSecurityDescriptor, &present, &dacl, &defaulted) || !present)
    return 0777;
  exact = true;
  if (!dacl) return 0777;  // a null DACL grants everyone everything
  bool read = false, add = false, remove = false;
  for (DWORD i = 0;; ++i) {
    LPVOID entry = nullptr;
    if (!GetAce(dacl, i, &entry)) break;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || !isEveryUser(&ace->SidStart)) continue;
    read = read || (ace->Mask & kReadRights);
    add = add || (ace->Mask & kAddRights);
    remove = remove || (ace->Mask & kDeleteRights);
  }
  mode_t others = (read ? 05 : 0) | (add ? 03 : 0);
  mode_t mode = 0700 | (others << 3) | others;
  // Users who may add entries but not delete others' keep to their own.
  if (add && !remove) mode |= S_ISVTX;
  return mode;
}
