/*
 * Tests a scripted account list through two doors: the NTLM handshake calls and LogonUserW, and
 * then through the owner recorded on new files. The fixture installs an identity before each of
 * its tests and resets it afterwards, so a test may change it freely. The handshake helper plays
 * client and server in one process, passing each token from one side's output buffer to the
 * other's input, and hands back the statuses for the tests to judge. The file owner test stands
 * outside the fixture and sets and resets the identity itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sspi.h"
#include "tesnav/Identity.h"

namespace {

class SspiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::Identity id;
    id.user = u"alice";
    id.computer = u"PRINTPC";
    // An empty domain stands for the computer itself: alice is proved as PRINTPC\alice, while bob
    // is proved only under CORP. The last field marks a disabled account, so eve is refused even
    // with the right password.
    id.accounts = {{u"alice", u"", u"Secret1", false}, {u"bob", u"CORP", u"pw", false}, {u"eve", u"", u"x", true}};
    script(id);
  }
  void TearDown() override { tesnav::resetIdentity(); }
  void script(const tesnav::Identity& id) {
    identity_ = id;
    tesnav::setIdentity(id);
  }
  // Changes the kept copy and installs it whole again, so the accounts from SetUp survive the
  // switch.
  void guest(bool on) {
    identity_.guestEnabled = on;
    tesnav::setIdentity(identity_);
  }
  tesnav::Identity identity_;
};

// The statuses follow the order of the calls, so the last one is either the first failure or the
// final server leg. The name stays empty unless the handshake completed.
struct Handshake {
  std::vector<SECURITY_STATUS> statuses;
  std::u16string serverName;  // SECPKG_ATTR_NAMES of the server context
};

// The loopback of one process: client and server legs in turn, each status
// kept, until one fails.
Handshake loopback(const std::u16string& user, const std::u16string& domain, const std::u16string& password) {
  Handshake out;
  PSecPkgInfoW info = nullptr;
  SEC_WCHAR ntlm[] = u"NTLM";
  // Returning here leaves the statuses empty, which the caller must check before it reads the last
  // one.
  if (QuerySecurityPackageInfoW(ntlm, &info) != SEC_E_OK) return out;
  // The size is copied out first because the package info is released on the next line.
  const ULONG max = info->cbMaxToken;
  FreeContextBuffer(info);
  std::vector<BYTE> a(max), b(max);
  SecBuffer bufA{max, SECBUFFER_TOKEN, a.data()}, bufB{max, SECBUFFER_TOKEN, b.data()};
  SecBufferDesc descA{SECBUFFER_VERSION, 1, &bufA}, descB{SECBUFFER_VERSION, 1, &bufB};
  SEC_WINNT_AUTH_IDENTITY_W identity{};
  // The structure only points into the caller's strings, so they must outlive the call that
  // acquires the client credentials. Lengths count UTF-16 units, not bytes, and leave out the
  // terminator.
  identity.User = reinterpret_cast<USHORT*>(const_cast<char16_t*>(user.c_str()));
  identity.UserLength = static_cast<ULONG>(user.size());
  identity.Domain = reinterpret_cast<USHORT*>(const_cast<char16_t*>(domain.c_str()));
  identity.DomainLength = static_cast<ULONG>(domain.size());
  identity.Password = reinterpret_cast<USHORT*>(const_cast<char16_t*>(password.c_str()));
  identity.PasswordLength = static_cast<ULONG>(password.size());
  identity.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
  CredHandle clientCred{}, serverCred{};
  CtxtHandle clientCtx{}, serverCtx{};
  ULONG attributes = 0;
  TimeStamp expiry{};
  // Failure codes are negative, while SEC_I_CONTINUE_NEEDED is positive, so a handshake that wants
  // another leg counts as going on. Combined with && below, the first failure stops further calls
  // and stays last in the list.
  auto step = [&](SECURITY_STATUS s) {
    out.statuses.push_back(s);
    return s >= 0;
  };
  bool ok = step(AcquireCredentialsHandleW(nullptr, ntlm, SECPKG_CRED_OUTBOUND, nullptr, &identity, nullptr, nullptr,
                                           &clientCred, &expiry)) &&
            step(InitializeSecurityContextW(&clientCred, nullptr, nullptr, 0, 0, SECURITY_NATIVE_DREP, nullptr, 0,
                                            &clientCtx, &descA, &attributes, &expiry));
  if (ok) {
    // The client leg has replaced the capacity in cbBuffer with the length of its token. The
    // server must be given that length, so it is kept and put back before the token is read.
    const ULONG lengthA = bufA.cbBuffer;
    ok = step(AcquireCredentialsHandleW(nullptr, ntlm, SECPKG_CRED_INBOUND, nullptr, nullptr, nullptr, nullptr,
                                        &serverCred, &expiry));
    bufA.cbBuffer = lengthA;
    ok = ok && step(AcceptSecurityContext(&serverCred, nullptr, &descA, 0, SECURITY_NATIVE_DREP, &serverCtx, &descB,
                                          &attributes, &expiry));
  }
  if (ok) {
    // The buffer turns from input to output again, so its full capacity is restored; otherwise the
    // client's answer would have only the first token's length to fit in. The other buffer keeps
    // its count, which is now the length of the server's challenge.
    bufA.cbBuffer = max;
    ok = step(InitializeSecurityContextW(&clientCred, &clientCtx, nullptr, 0, 0, SECURITY_NATIVE_DREP, &descB, 0,
                                         &clientCtx, &descA, &attributes, &expiry));
  }
  if (ok) {
    bufB.cbBuffer = max;
    ok = step(AcceptSecurityContext(&serverCred, &serverCtx, &descA, 0, SECURITY_NATIVE_DREP, &serverCtx, &descB,
                                    &attributes, &expiry));
  }
  SecPkgContext_NamesW names{};
  if (ok && QueryContextAttributesW(&serverCtx, SECPKG_ATTR_NAMES, &names) == SEC_E_OK) {
    out.serverName = names.sUserName;
    FreeContextBuffer(names.sUserName);
  }
  // Reached after a failure at any leg too. The handles start zeroed, and a zeroed handle is
  // refused with SEC_E_INVALID_HANDLE, so legs that never ran need no special case.
  DeleteSecurityContext(&clientCtx);
  FreeCredentialsHandle(&clientCred);
  DeleteSecurityContext(&serverCtx);
  FreeCredentialsHandle(&serverCred);
  return out;
}

// User and domain match without regard to case and come back in the listed spelling: ALICE with
// printpc yields PRINTPC\alice. The password is compared exactly, so secret1 fails where Secret1
// passes.
TEST_F(SspiTest, LoopbackProvesListedAccountsOnlyWithTheirPassword) {
  struct Case {
    std::u16string user, domain, password;
    bool guest;
    SECURITY_STATUS last;
    std::u16string name;
  } cases[] = {
      {u"alice", u"PRINTPC", u"Secret1", false, SEC_E_OK, u"PRINTPC\\alice"},
      {u"ALICE", u"printpc", u"Secret1", false, SEC_E_OK, u"PRINTPC\\alice"},
      {u"bob", u"CORP", u"pw", false, SEC_E_OK, u"CORP\\bob"},
      {u"alice", u"PRINTPC", u"secret1", false, SEC_E_LOGON_DENIED, u""},
      {u"alice", u"PRINTPC", u"", false, SEC_E_LOGON_DENIED, u""},
      {u"eve", u"PRINTPC", u"x", false, SEC_E_LOGON_DENIED, u""},
      {u"mallory", u"PRINTPC", u"any", false, SEC_E_LOGON_DENIED, u""},
      // An enabled Guest account takes what is not listed, never a wrong password.
      {u"mallory", u"PRINTPC", u"any", true, SEC_E_OK, u"PRINTPC\\Guest"},
      {u"alice", u"PRINTPC", u"wrong", true, SEC_E_LOGON_DENIED, u""},
  };
  for (const Case& c : cases) {
    guest(c.guest);
    Handshake h = loopback(c.user, c.domain, c.password);
    ASSERT_FALSE(h.statuses.empty());
    EXPECT_EQ(h.statuses.back(), c.last) << std::string(c.user.begin(), c.user.end());
    EXPECT_EQ(h.serverName, c.name);
    if (c.last == SEC_E_OK) {
      // Six statuses make a full run: client credentials, client leg, server credentials, server
      // leg, client leg, server leg. Indexes 1 and 3 are therefore the two first legs, which must
      // both ask for more.
      ASSERT_EQ(h.statuses.size(), 6u);
      EXPECT_EQ(h.statuses[1], SEC_I_CONTINUE_NEEDED);
      EXPECT_EQ(h.statuses[3], SEC_I_CONTINUE_NEEDED);
    }
  }
}

TEST_F(SspiTest, HandlesAndPackagesFailLikeTheSystem) {
  SEC_WCHAR kerberos[] = u"Kerberos";
  // Starts as a non-null value so that the null seen afterwards proves the failing call wrote it.
  PSecPkgInfoW info = reinterpret_cast<PSecPkgInfoW>(1);
  EXPECT_EQ(QuerySecurityPackageInfoW(kerberos, &info), SEC_E_SECPKG_NOT_FOUND);
  EXPECT_EQ(info, nullptr);
  CredHandle never{};
  CtxtHandle none{};
  EXPECT_EQ(FreeCredentialsHandle(&never), SEC_E_INVALID_HANDLE);
  EXPECT_EQ(DeleteSecurityContext(&none), SEC_E_INVALID_HANDLE);
  // The address of a local variable was never handed out by the package, so it must be refused
  // rather than freed.
  int stranger = 0;
  EXPECT_EQ(FreeContextBuffer(&stranger), SEC_E_INVALID_HANDLE);
  // A handle is freed once.
  SEC_WCHAR ntlm[] = u"NTLM";
  CredHandle cred{};
  ASSERT_EQ(
      AcquireCredentialsHandleW(nullptr, ntlm, SECPKG_CRED_INBOUND, nullptr, nullptr, nullptr, nullptr, &cred, nullptr),
      SEC_E_OK);
  EXPECT_EQ(FreeCredentialsHandle(&cred), SEC_E_OK);
  EXPECT_EQ(FreeCredentialsHandle(&cred), SEC_E_INVALID_HANDLE);
}

TEST_F(SspiTest, LogonUserProvesListedAccounts) {
  struct Case {
    const char16_t* user;
    const char16_t* domain;
    const char16_t* password;
    bool ok;
    DWORD error;
  } cases[] = {
      {u"alice", u"PRINTPC", u"Secret1", true, 0},
      {u"Alice", u".", u"Secret1", true, 0},
      {u"alice", nullptr, u"Secret1", true, 0},
      {u"bob@CORP", nullptr, u"pw", true, 0},
      {u"bob", u"PRINTPC", u"pw", false, ERROR_LOGON_FAILURE},
      {u"alice", u"PRINTPC", u"Secret2", false, ERROR_LOGON_FAILURE},
      {u"alice", u"PRINTPC", nullptr, false, ERROR_LOGON_FAILURE},
      {u"eve", u"PRINTPC", u"x", false, ERROR_ACCOUNT_DISABLED},
      {u"Guest", u"PRINTPC", u"", false, ERROR_LOGON_FAILURE},
  };
  // Guest stays enabled for every row, which shows that it rescues neither a wrong password nor a
  // wrong domain here, and that logging on as Guest by name fails as well.
  guest(true);
  for (const Case& c : cases) {
    // The token is preset to a non-null value and the error cleared, so leftovers from an earlier
    // row cannot pass for this row's result.
    HANDLE token = reinterpret_cast<HANDLE>(1);
    SetLastError(0);
    EXPECT_EQ(LogonUserW(c.user, c.domain, c.password, LOGON32_LOGON_INTERACTIVE, LOGON32_PROVIDER_DEFAULT, &token),
              c.ok ? TRUE : FALSE);
    if (c.ok) {
      ASSERT_NE(token, nullptr);
      // Impersonation makes the thread's user name follow the token, which shows whose token it
      // is. Reverting before the name is checked keeps the next row from running as this account.
      ASSERT_TRUE(ImpersonateLoggedOnUser(token));
      WCHAR name[UNLEN + 1] = {};
      DWORD size = UNLEN + 1;
      EXPECT_TRUE(GetUserNameW(name, &size));
      RevertToSelf();
      EXPECT_TRUE(std::u16string(name) == u"alice" || std::u16string(name) == u"bob");
      EXPECT_TRUE(CloseHandle(token));
    } else {
      EXPECT_EQ(token, nullptr);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

}  // namespace

namespace {

// The owner a file gets is the account of the thread that made it; an
// overwrite keeps it.
TEST(FileOwner, TheMakerOwnsTheFile) {
  tesnav::Identity id;
  id.user = u"alice";
  tesnav::setIdentity(id);
  const std::u16string path = u"C:\\owned.dat";
  // Asks twice, as the security calls expect: the first call, with no buffer, must fail and report
  // the size, and the second fills a buffer of that size. The owner SID points into that buffer,
  // so the buffer has to live until the lookup is done.
  auto ownerOf = [&](std::u16string& name) {
    DWORD needed = 0;
    EXPECT_FALSE(GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> sd(needed);
    if (!GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, sd.data(), needed, &needed)) return false;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(sd.data(), &owner, &defaulted) || !owner) return false;
    WCHAR account[64], domain[64];
    DWORD accountSize = 64, domainSize = 64;
    SID_NAME_USE use;
    if (!LookupAccountSidW(nullptr, owner, account, &accountSize, domain, &domainSize, &use)) return false;
    name = account;
    return true;
  };
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  std::u16string name;
  ASSERT_TRUE(ownerOf(name));
  EXPECT_EQ(name, u"alice");
  id.user = u"SYSTEM";
  id.sessions = {{1, u"Console", 0, u"alice", u""}};  // alice stays a known account
  tesnav::setIdentity(id);
  // CREATE_ALWAYS on an existing path empties the file instead of making a new one, so the change
  // of user to SYSTEM must not show in the owner.
  file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(ownerOf(name));
  EXPECT_EQ(name, u"alice") << "an overwrite keeps the owner";
  DeleteFileW(path.c_str());
  // The same size query that reported a short buffer before now has to report a missing file.
  DWORD needed = 0;
  EXPECT_FALSE(GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  tesnav::resetIdentity();
}

}  // namespace
