/*
 * Runs the account, session and version queries against a scripted machine that
 * tesnav::setIdentity installs. Each test fills an Identity, installs it and then asks; a changed
 * Identity is installed again before the next question. The expectations fix the order in which
 * the interactive user is looked for: the thread's own account unless that is SYSTEM, then the
 * active session, then the owner of explorer.exe, and at last an empty name.
 */
#include "UserIdentity.h"

#include <gtest/gtest.h>

#include "tesnav/Identity.h"
#include "windows.h"

namespace {

using tesnav::Identity;
using tesnav::IdentityProcess;
using tesnav::IdentitySession;

// The spooler's service process: local system, with scripted sessions and processes.
Identity spooler(std::vector<IdentitySession> sessions, std::vector<IdentityProcess> processes) {
  Identity id;
  id.user = u"SYSTEM";
  id.domain = u"NT AUTHORITY";
  id.session = 0;
  id.sessions = std::move(sessions);
  id.processes = std::move(processes);
  id.defaultSessionsAndProcesses = false;
  return id;
}

IdentitySession session(uint32_t number, const char16_t* user, WTS_CONNECTSTATE_CLASS state) {
  IdentitySession s;
  s.id = number;
  s.user = user;
  s.state = state;
  return s;
}

IdentityProcess process(uint32_t pid, const char16_t* name, const char16_t* user) {
  IdentityProcess p;
  p.pid = pid;
  p.name = name;
  p.user = user;
  return p;
}

TEST(UserIdentity, OwnProcessIsItsAccount) {
  Identity id;
  id.user = u"alice";
  tesnav::setIdentity(id);
  EXPECT_FALSE(IsThreadImpersonating());
  EXPECT_EQ(GetThreadUserName(), u"alice");
  EXPECT_EQ(GetInteractiveUserName(), u"alice");
}

TEST(UserIdentity, SpoolerFallsBackToActiveSessionThenExplorer) {
  // Alice's session comes first but is disconnected, so bob is the answer; carol's explorer does
  // not count, because an active session was found.
  tesnav::setIdentity(spooler({session(1, u"alice", WTSDisconnected), session(2, u"bob", WTSActive)},
                              {process(10, u"explorer.exe", u"carol")}));
  EXPECT_EQ(GetThreadUserName(), u"SYSTEM");
  EXPECT_EQ(GetInteractiveUserName(), u"bob");

  tesnav::setIdentity(spooler({session(1, u"alice", WTSDisconnected)},
                              {process(10, u"notepad.exe", u"carol"), process(11, u"EXPLORER.EXE", u"dave"),
                               process(12, u"explorer.exe", u"erin")}));
  EXPECT_EQ(GetSessionUserName(), u"");
  EXPECT_EQ(GetInteractiveUserName(), u"dave");  // the first explorer, any letter case

  tesnav::setIdentity(spooler({}, {process(10, u"notepad.exe", u"carol")}));
  EXPECT_EQ(GetInteractiveUserName(), u"");

  // Bob's session is active here, so dave can be the answer only if the session lookup gave
  // nothing with the DLL gone.
  Identity noWts = spooler({session(2, u"bob", WTSActive)}, {process(11, u"explorer.exe", u"dave")});
  noWts.unavailableModules = {u"wtsapi32.dll"};
  tesnav::setIdentity(noWts);
  EXPECT_EQ(GetInteractiveUserName(), u"dave");  // a missing DLL moves on to the next try
}

TEST(UserIdentity, ImpersonatedClientDecidesAndIsKept) {
  tesnav::setIdentity(spooler({session(2, u"bob", WTSActive)}, {process(11, u"explorer.exe", u"dave")}));
  tesnav::impersonateUser(u"erin");
  EXPECT_TRUE(IsThreadImpersonating());
  EXPECT_EQ(GetThreadUserName(), u"erin");
  EXPECT_EQ(GetInteractiveUserName(), u"erin");
  // Looking at the shell's owner does not end the caller's impersonation.
  EXPECT_EQ(GetExplorerUserName(), u"dave");
  EXPECT_EQ(tesnav::impersonatedUser(), u"erin");
  // The thread is SYSTEM again from here, so the active session decides; checks on the
  // impersonated client must stand above this call.
  RevertToSelf();
  EXPECT_FALSE(IsThreadImpersonating());
  EXPECT_EQ(GetInteractiveUserName(), u"bob");
}

TEST(UserIdentity, VersionAndFolders) {
  Identity id;
  id.version.major = 5;
  id.version.minor = 0;
  id.version.productType = 3;
  tesnav::setIdentity(id);
  OsVersion v = GetOsVersion();
  EXPECT_EQ(v.major, 5u);
  EXPECT_EQ(v.minor, 0u);
  EXPECT_EQ(v.productType, 3);
  id.version.major = 10;
  tesnav::setIdentity(id);
  v = GetOsVersion();
  EXPECT_EQ(v.major, 10u);
  // The Identity still holds 3, so 1 is the answer given for other versions.
  EXPECT_EQ(v.productType, 1);  // read only on 5.0

  EXPECT_FALSE(GetSystemFolder().empty());
  EXPECT_FALSE(GetCommonAppDataFolder().empty());
  EXPECT_EQ(GetPlatformName(), "x64");
}

}  // namespace
