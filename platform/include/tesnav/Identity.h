// The stand-in identity: who the current user is, which terminal-services
// sessions and which processes exist, what the thread impersonates, and which
// Windows version the process runs on.
//
// Sources, first found wins: setIdentity() of this process; the file
// "<root>/identity.json"; $TESNAV_USER; the POSIX login name. The JSON file has
// the members of Identity (all optional):
//   {"user": "SYSTEM", "domain": "NT AUTHORITY", "computer": "PRINTSRV",
//    "session": 0,
//    "sessions": [{"id": 1, "user": "alice", "domain": "PRINTSRV", "state": "active",
//                  "station": "Console"}],
//    "processes": [{"pid": 4100, "name": "explorer.exe", "user": "alice",
//                   "session": 1, "denied": false}],
//    "version": {"major": 10, "minor": 0, "build": 19045, "productType": 1,
//                "servicePack": ""},
//    "unavailableModules": ["psapi.dll"],
//    "accounts": [{"user": "alice", "domain": "PRINTSRV", "password": "secret",
//                  "disabled": false}],
//    "guest": false}
// state is one of active, connected, disconnected, idle, listen, down.
// "accounts" are the accounts a logon or a network handshake can prove with a
// password; with "guest" on, a handshake for an account that is not listed
// logs on as the Guest account.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tesnav {

struct IdentitySession {
  uint32_t id = 1;
  std::u16string station = u"Console";
  uint32_t state = 0;  // WTS_CONNECTSTATE_CLASS, 0 = WTSActive
  std::u16string user;
  std::u16string domain;
};

struct IdentityProcess {
  uint32_t pid = 0;
  std::u16string name;  // base name of its program, e.g. "explorer.exe"
  std::u16string user;
  std::u16string domain;
  uint32_t session = 1;
  bool denied = false;  // OpenProcess answers ERROR_ACCESS_DENIED
};

struct IdentityVersion {
  uint32_t major = 10;
  uint32_t minor = 0;
  uint32_t build = 19045;
  uint8_t productType = 1;  // 1 workstation, 2 domain controller, 3 server
  uint16_t servicePackMajor = 0;
  uint16_t servicePackMinor = 0;
  std::u16string servicePack;
};

struct IdentityAccount {
  std::u16string user;
  std::u16string domain;  // "" = the computer name
  std::u16string password;
  bool disabled = false;
};

struct Identity {
  std::u16string user;      // account of this process
  std::u16string domain;    // its domain ("" = the computer name)
  std::u16string computer;  // GetComputerNameW ("" = the host name, upper case)
  uint32_t session = 1;     // session of this process
  // Sessions and processes other than this one. With none given, the
  // identity has one active console session (id 1) of `user` and one
  // explorer.exe of `user` in it.
  std::vector<IdentitySession> sessions;
  std::vector<IdentityProcess> processes;
  bool defaultSessionsAndProcesses = true;  // add the defaults when the lists are empty
  IdentityVersion version;
  std::vector<std::u16string> unavailableModules;  // system DLLs that fail to load
  std::vector<IdentityAccount> accounts;           // accounts with passwords
  bool guestEnabled = false;                       // the Guest account takes unknown handshakes
};

// The identity in effect (with defaults filled in).
__attribute__((visibility("default"))) Identity currentIdentity();
// Scripts the identity for this process (overrides identity.json and the environment).
__attribute__((visibility("default"))) void setIdentity(const Identity& identity);
// Back to identity.json / $TESNAV_USER / the login name.
__attribute__((visibility("default"))) void resetIdentity();

// Makes the calling thread impersonate `user` (as the spooler does for its
// client), as ImpersonateLoggedOnUser with that user's token would.
__attribute__((visibility("default"))) void impersonateUser(const std::u16string& user,
                                                            const std::u16string& domain = u"");
// The user the calling thread impersonates, "" when it does not.
__attribute__((visibility("default"))) std::u16string impersonatedUser();

}  // namespace tesnav
