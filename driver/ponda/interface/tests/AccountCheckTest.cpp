/*
 * Tests the Windows password check against a simulated identity, the SSPI handshake against
 * recorded calls, and the user name helpers. The AccountCheck tests change identity_, push it with
 * apply() and then call checkWindowsLogin(). The SspiHandshake tests hand Recorder::table() to
 * SSPIAuthenticationCheck::create(), so that no real secur32 is involved. Recorder keeps its state
 * in statics, which is why each handshake is preceded by Recorder::reset().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AuthenticationCheck.h"
#include "PondaUserNames.h"
#include "SSPIAuthenticationCheck.h"
#include "StringUtil.h"
#include "tesnav/Identity.h"

namespace {

class AccountCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    identity_.user = u"alice";
    identity_.computer = u"PRINTPC";
    // alice has a password and carol an empty one, so that an empty password can be told from a
    // wrong one.
    identity_.accounts = {{u"alice", u"", u"Secret1", false}, {u"carol", u"", u"", false}};
    apply();
  }
  // Undone after each test, so that the next one does not inherit this identity.
  void TearDown() override { tesnav::resetIdentity(); }
  void apply() { tesnav::setIdentity(identity_); }
  void version(uint32_t major, uint32_t minor) {
    identity_.version.major = major;
    identity_.version.minor = minor;
    apply();
  }
  tesnav::Identity identity_;
};

// The handshake path is taken on 5.0 only, the logon on later versions, and
// none on 4.x: a missing secur32.dll fails 5.0 alone.
TEST_F(AccountCheck, TheCheckPathFollowsTheWindowsVersion) {
  struct Case {
    uint32_t major, minor;
    bool withSecur32, withoutSecur32;
  } cases[] = {
      {4, 0, false, false}, {5, 0, true, false}, {5, 1, true, true}, {6, 1, true, true}, {10, 0, true, true},
  };
  for (const Case& c : cases) {
    version(c.major, c.minor);
    // The round before left secur32.dll in this list, and version() has just applied it again; it
    // must go before the first check.
    identity_.unavailableModules.clear();
    apply();
    EXPECT_EQ(checkWindowsLogin(u"alice", u"Secret1"), c.withSecur32) << c.major << "." << c.minor;
    // Differs from the right password only in the case of its first letter, so a path that ignored
    // case would show up.
    EXPECT_FALSE(checkWindowsLogin(u"alice", u"secret1")) << c.major << "." << c.minor;
    identity_.unavailableModules = {u"secur32.dll"};
    apply();
    EXPECT_EQ(checkWindowsLogin(u"alice", u"Secret1"), c.withoutSecur32) << c.major << "." << c.minor;
  }
}

TEST_F(AccountCheck, TheLoginNameMustBeTheInteractiveUserExactly) {
  // 5.0 takes the handshake and 5.1 the logon, so both paths are held to the same rule.
  for (uint32_t minor : {0u, 1u}) {
    version(5, minor);
    EXPECT_FALSE(checkWindowsLogin(u"Alice", u"Secret1")) << "letter case counts";
    EXPECT_FALSE(checkWindowsLogin(u"carol", u"")) << "another account, though its password is right";
  }
  // An empty password is handed on as it is.
  identity_.user = u"carol";
  for (uint32_t minor : {0u, 1u}) {
    version(5, minor);
    EXPECT_TRUE(checkWindowsLogin(u"carol", u""));
    EXPECT_FALSE(checkWindowsLogin(u"carol", u"x"));
  }
}

TEST_F(AccountCheck, AGuestLogonDoesNotProveTheAccount) {
  // alice is no account with a password here; the enabled Guest account
  // would take her handshake.
  identity_.accounts.clear();
  // On 5.0 the handshake itself can now succeed, so the refusal has to come from the account name
  // asked for after it.
  identity_.guestEnabled = true;
  for (uint32_t minor : {0u, 1u}) {
    version(5, minor);
    EXPECT_FALSE(checkWindowsLogin(u"alice", u"anything"));
  }
}

// A recording stand-in of secur32 for the order of calls, failures at each
// leg and which handles are freed.
struct Recorder {
  // The SSPI table holds plain function pointers, which carry no object, so everything recorded
  // here is static.
  static std::vector<std::string> calls;
  static int failAt;  // 1-based index among the six handshake calls; 0 none
  static SECURITY_STATUS lastAccept;
  static std::u16string serverName;
  static int handshakeCalls;
  // Counts the handshake calls only; deletes and frees go straight into calls. The name is
  // recorded before the status is chosen, so with failAt 3 the failing "acquire server" is still
  // the third entry.
  static SECURITY_STATUS step(const char* name, SECURITY_STATUS ok) {
    calls.push_back(name);
    return ++handshakeCalls == failAt ? SEC_E_LOGON_DENIED : ok;
  }
  static SECURITY_STATUS WINAPI query(SEC_WCHAR*, PSecPkgInfoW* info) {
    // 64 is cbMaxToken, the size the output buffers are checked against. The record is static
    // because its address leaves the function, and so freeBuffer has nothing to free.
    static SecPkgInfoW record{0, 1, 10, 64, nullptr, nullptr};
    *info = &record;
    return SEC_E_OK;
  }
  static SECURITY_STATUS WINAPI freeBuffer(PVOID) { return SEC_E_OK; }
  static SECURITY_STATUS WINAPI acquire(SEC_WCHAR*, SEC_WCHAR*, ULONG use, PVOID, PVOID, SEC_GET_KEY_FN, PVOID,
                                        PCredHandle handle, PTimeStamp) {
    // Marks the handle with its direction, by which freeCredentials later names the side it
    // belongs to.
    handle->dwLower = use;
    return step(use == SECPKG_CRED_OUTBOUND ? "acquire client" : "acquire server", SEC_E_OK);
  }
  static SECURITY_STATUS WINAPI initialize(PCredHandle, PCtxtHandle context, SEC_WCHAR*, ULONG, ULONG, ULONG drep,
                                           PSecBufferDesc, ULONG, PCtxtHandle newContext, PSecBufferDesc out, PULONG,
                                           PTimeStamp) {
    EXPECT_EQ(drep, SECURITY_NATIVE_DREP);
    // The second leg reuses a buffer that was cut to 10 for input, so this also catches a size
    // that was not put back to 64.
    EXPECT_EQ(out->pBuffers[0].cbBuffer, 64u) << "output buffers offer maxToken bytes";
    out->pBuffers[0].cbBuffer = 10;
    // 1 marks the client's context, and 2 in accept() the server's; deleteContext tells them apart
    // by it.
    newContext->dwLower = 1;
    // The first leg passes no context, which is how the two legs are told apart.
    return step(context ? "initialize 2" : "initialize 1", context ? SEC_E_OK : SEC_I_CONTINUE_NEEDED);
  }
  static SECURITY_STATUS WINAPI accept(PCredHandle, PCtxtHandle context, PSecBufferDesc in, ULONG, ULONG,
                                       PCtxtHandle newContext, PSecBufferDesc out, PULONG, PTimeStamp) {
    EXPECT_EQ(in->pBuffers[0].cbBuffer, 10u) << "input buffers carry what the last call produced";
    out->pBuffers[0].cbBuffer = 10;
    newContext->dwLower = 2;
    return step(context ? "accept 2" : "accept 1", context ? lastAccept : SEC_I_CONTINUE_NEEDED);
  }
  static SECURITY_STATUS WINAPI deleteContext(PCtxtHandle h) {
    calls.push_back(h->dwLower == 1 ? "delete client" : "delete server");
    return SEC_E_OK;
  }
  static SECURITY_STATUS WINAPI freeCredentials(PCredHandle h) {
    calls.push_back(h->dwLower == SECPKG_CRED_OUTBOUND ? "free client" : "free server");
    return SEC_E_OK;
  }
  static SECURITY_STATUS WINAPI names(PCtxtHandle, ULONG, PVOID buffer) {
    static std::u16string kept;
    // Kept in a static, as the caller reads the string after this function has returned.
    kept = serverName;
    static_cast<SecPkgContext_NamesW*>(buffer)->sUserName = kept.data();
    return SEC_E_OK;
  }
  static SspiFunctions table() {
    SspiFunctions f;
    f.querySecurityPackageInfo = query;
    f.freeContextBuffer = freeBuffer;
    f.acquireCredentialsHandle = acquire;
    f.initializeSecurityContext = initialize;
    f.acceptSecurityContext = accept;
    f.deleteSecurityContext = deleteContext;
    f.freeCredentialsHandle = freeCredentials;
    f.queryContextAttributes = names;
    return f;
  }
  static void reset() {
    calls.clear();
    failAt = 0;
    lastAccept = SEC_E_OK;
    serverName = u"PRINTPC\\alice";
    handshakeCalls = 0;
  }
};
std::vector<std::string> Recorder::calls;
int Recorder::failAt = 0;
SECURITY_STATUS Recorder::lastAccept = SEC_E_OK;
std::u16string Recorder::serverName;
int Recorder::handshakeCalls = 0;

// The check object is destroyed on return, so calls already holds the deletes and frees when a
// test looks at it.
bool checkWith(const SspiFunctions& functions) {
  std::unique_ptr<SSPIAuthenticationCheck> check = SSPIAuthenticationCheck::create(functions);
  if (!check) return false;
  return check->check(u"alice", u"Secret1", u"PRINTPC");
}

TEST(SspiHandshake, SixLegsInOrderAndOnlyAcquiredHandlesFreed) {
  Recorder::reset();
  EXPECT_TRUE(checkWith(Recorder::table()));
  EXPECT_EQ(Recorder::calls,
            (std::vector<std::string>{"acquire client", "initialize 1", "acquire server", "accept 1", "initialize 2",
                                      "accept 2", "delete client", "free client", "delete server", "free server"}));
  // Row by row, what must be released when that call fails. The failing call itself leaves no
  // handle: at call 4, "accept 1", the server has credentials but no context yet, so three
  // releases follow. Calls 5 and 6 continue existing contexts, hence the two equal last rows.
  const std::vector<std::vector<std::string>> freedAfter = {
      {},
      {"free client"},
      {"delete client", "free client"},
      {"delete client", "free client", "free server"},
      {"delete client", "free client", "delete server", "free server"},
      {"delete client", "free client", "delete server", "free server"},
  };
  for (int leg = 1; leg <= 6; ++leg) {
    Recorder::reset();
    // Set after reset(), which clears it.
    Recorder::failAt = leg;
    EXPECT_FALSE(checkWith(Recorder::table())) << leg;
    // Skips the handshake calls, the failing one included: at leg 2 the first two entries go and
    // only "free client" is left.
    std::vector<std::string> freed(Recorder::calls.begin() + leg, Recorder::calls.end());
    EXPECT_EQ(freed, freedAfter[leg - 1]) << "failing at call " << leg;
  }
}

// SEC_I_CONTINUE_NEEDED is accepted on the earlier legs but not on the last, where the logon must
// be complete. ALICE passes because the account is compared without regard to case.
TEST(SspiHandshake, TheServerMustCompleteAsTheAskedAccount) {
  struct Case {
    SECURITY_STATUS lastAccept;
    const char16_t* name;
    bool ok;
  } cases[] = {
      {SEC_E_OK, u"PRINTPC\\alice", true},
      {SEC_E_OK, u"PRINTPC\\ALICE", true},
      {SEC_I_CONTINUE_NEEDED, u"PRINTPC\\alice", false},
      {SEC_E_OK, u"PRINTPC\\Guest", false},
      {SEC_E_OK, u"PRINTPC\\bob", false},
  };
  for (const Case& c : cases) {
    Recorder::reset();
    Recorder::lastAccept = c.lastAccept;
    Recorder::serverName = c.name;
    EXPECT_EQ(checkWith(Recorder::table()), c.ok) << WideToUtf8(c.name);
  }
  Recorder::reset();
  SspiFunctions withoutNames = Recorder::table();
  withoutNames.queryContextAttributes = nullptr;
  EXPECT_FALSE(checkWith(withoutNames)) << "an account that cannot be confirmed is refused";
  SspiFunctions withoutFree = Recorder::table();
  withoutFree.freeCredentialsHandle = nullptr;
  Recorder::reset();
  EXPECT_TRUE(checkWith(withoutFree)) << "FreeCredentialsHandle may be missing";
  // No handshake is possible without acceptSecurityContext, so the refusal already comes from
  // create().
  SspiFunctions broken = Recorder::table();
  broken.acceptSecurityContext = nullptr;
  EXPECT_FALSE(SSPIAuthenticationCheck::create(broken));
}

// Runs without the AccountCheck fixture, so it has to set and reset the identity itself.
TEST(PondaUserNames, CallerAndInteractiveUser) {
  tesnav::Identity id;
  id.user = u"SyStEm";
  id.computer = u"PRINTPC";
  id.sessions = {{1, u"Console", 0, u"alice", u""}};
  tesnav::setIdentity(id);
  EXPECT_EQ(currentUserName(false), u"alice") << "the system account is replaced by the session's user";
  EXPECT_EQ(currentUserName(true), u"SyStEm") << "the caller stays the caller";
  EXPECT_TRUE(isSystemAccountCaller());
  // The process still runs as SyStEm here, so the thread's impersonation has to win over it.
  tesnav::impersonateUser(u"bob");
  EXPECT_EQ(currentUserName(false), u"bob") << "neither session nor explorer asked";
  EXPECT_FALSE(isSystemAccountCaller()) << "an impersonating thread acts for its client";
  // Ends the impersonation, or the checks below would still see bob.
  RevertToSelf();
  // Begins like the system account's name, so that a match on the first letters would be noticed.
  id.user = u"systemadmin";
  tesnav::setIdentity(id);
  EXPECT_FALSE(isSystemAccountCaller()) << "known by the SID, not by a name";
  EXPECT_EQ(currentUserDomain(), u"PRINTPC");
  // 18 characters, beyond the 15 a NetBIOS computer name may have; the expected result is empty,
  // not a shortened name.
  id.computer = u"A-VERY-LONG-NAME-X";
  tesnav::setIdentity(id);
  EXPECT_EQ(computerName(), u"");
  tesnav::resetIdentity();
}

}  // namespace
