// Who calls the pop-up library and who sits at the computer. None of these
// functions throws; an unavailable name is the empty text.
#pragma once

#include <string>

#include "windows.h"

// callerAccount set: the account that runs the calling thread (GetUserNameW).
// Clear: the interactive user, as the per-user storage finds it (the thread's
// user, else for the system account or nobody the active session's user, else
// the owner of explorer.exe).
std::u16string currentUserName(bool callerAccount);
// GetComputerNameW into 16 characters; empty when the name does not fit.
std::u16string computerName();
// The referenced domain of the interactive user on this computer.
std::u16string currentUserDomain();
// Whether the calling thread runs as the local system account, known by the
// user SID of its token (S-1-5-18), never by a name.
bool isSystemAccountCaller();
// Whether the SID is the local system account's (S-1-5-18), or, with
// orAdministrators set, also the Administrators group's (S-1-5-32-544).
bool isSystemSid(PSID sid, bool orAdministrators);
