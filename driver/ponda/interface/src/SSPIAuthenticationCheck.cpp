/*
 * Proves a user name and password by running both sides of an NTLM handshake in one process: a
 * client holding the given credentials talks to a server that is given none. create() gathers the
 * SSPI functions, and bind() learns the largest token size, which the two buffers in handshake()
 * need. check() then runs the handshake and asks the server side whom it logged on. Flags set
 * along the way tell the destructor which handles exist, so the object can be dropped after a
 * failure at any leg.
 */
#include "SSPIAuthenticationCheck.h"

#include <new>
#include <vector>

#include "MakeShared.h"
#include "StringUtil.h"

namespace {

// A writable array, because the SSPI calls take the package name through a non-const pointer.
SEC_WCHAR kPackage[] = u"NTLM";

// One token buffer of maxToken bytes in its descriptor.
struct TokenBuffer {
  // buffer points into bytes and desc points at buffer, so a copy of this struct would still refer
  // to the original's storage.
  explicit TokenBuffer(ULONG size) : bytes(size), buffer{size, SECBUFFER_TOKEN, bytes.data()} {
    desc = {SECBUFFER_VERSION, 1, &buffer};
  }
  // Output: room for a whole token.
  PSecBufferDesc out() {
    // cbBuffer is the capacity before a call and the token length after it, so it must be raised
    // again before each reuse. With maxToken 64 and a last token of 10 bytes, the next token would
    // otherwise be offered only 10.
    buffer.cbBuffer = static_cast<ULONG>(bytes.size());
    return &desc;
  }
  // Input: what the last call produced.
  PSecBufferDesc in(ULONG length) {
    buffer.cbBuffer = length;
    return &desc;
  }
  // Must stay declared before buffer: members are initialised in this order, and buffer takes
  // bytes.data().
  std::vector<BYTE> bytes;
  SecBuffer buffer;
  SecBufferDesc desc{};
};

// The identity struct wants non-const USHORT pointers. The result borrows the string's own
// storage, so the string must outlive its use.
USHORT* units(const std::u16string& text) { return reinterpret_cast<USHORT*>(const_cast<char16_t*>(text.c_str())); }

}  // namespace

// Every failure comes out as nullptr; the allocation errors thrown inside are turned into it by
// the catch.
std::unique_ptr<SSPIAuthenticationCheck> SSPIAuthenticationCheck::create() {
  try {
    std::unique_ptr<SSPIAuthenticationCheck> check(new (std::nothrow) SSPIAuthenticationCheck);
    if (!check) ThrowBadAllocation("Bad Allocation : SSPIAuthenticationCheck.");
    std::unique_ptr<DllFile> library = DllFile::create(u"secur32.dll");
    if (!library) ThrowBadAllocation("Bad Allocation : DllFile.");
    SspiFunctions functions;
    functions.querySecurityPackageInfo =
        library->function<decltype(&QuerySecurityPackageInfoW)>("QuerySecurityPackageInfoW");
    functions.freeContextBuffer = library->function<decltype(&FreeContextBuffer)>("FreeContextBuffer");
    functions.acquireCredentialsHandle =
        library->function<decltype(&AcquireCredentialsHandleW)>("AcquireCredentialsHandleW");
    functions.initializeSecurityContext =
        library->function<decltype(&InitializeSecurityContextW)>("InitializeSecurityContextW");
    functions.acceptSecurityContext = library->function<decltype(&AcceptSecurityContext)>("AcceptSecurityContext");
    functions.deleteSecurityContext = library->function<decltype(&DeleteSecurityContext)>("DeleteSecurityContext");
    functions.freeCredentialsHandle = library->function<decltype(&FreeCredentialsHandle)>("FreeCredentialsHandle");
    functions.queryContextAttributes = library->function<decltype(&QueryContextAttributesW)>("QueryContextAttributesW");
    if (!check->bind(functions)) return nullptr;
    // The bound pointers lead into this DLL, so the object has to keep it loaded for as long as it
    // lives.
    check->library_ = std::move(library);
    return check;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<SSPIAuthenticationCheck> SSPIAuthenticationCheck::create(const SspiFunctions& functions) {
  try {
    std::unique_ptr<SSPIAuthenticationCheck> check(new (std::nothrow) SSPIAuthenticationCheck);
    if (!check) ThrowBadAllocation("Bad Allocation : SSPIAuthenticationCheck.");
    if (!check->bind(functions)) return nullptr;
    return check;
  } catch (...) {
    return nullptr;
  }
}

// Touches the object only once everything has succeeded, so a failed bind leaves the destructor
// nothing to release.
bool SSPIAuthenticationCheck::bind(const SspiFunctions& functions) {
  if (!functions.required()) return false;
  PSecPkgInfoW info = nullptr;
  if (functions.querySecurityPackageInfo(kPackage, &info) != SEC_E_OK || !info) return false;
  // info belongs to SSPI and is gone after freeContextBuffer, so the size is copied out first.
  const ULONG maxToken = info->cbMaxToken;
  functions.freeContextBuffer(info);
  if (maxToken == 0) return false;
  sspi_ = functions;
  maxToken_ = maxToken;
  return true;
}

SSPIAuthenticationCheck::~SSPIAuthenticationCheck() {
  if (!sspi_.required()) return;
  try {
    // A context is deleted before the credentials it was made with. This body runs before the
    // members are destroyed, so library_ is still loaded during these calls.
    if (clientContextMade_) sspi_.deleteSecurityContext(&clientContext_);
    if (clientCredentialsAcquired_ && sspi_.freeCredentialsHandle) sspi_.freeCredentialsHandle(&clientCredentials_);
    if (serverContextMade_) sspi_.deleteSecurityContext(&serverContext_);
    if (serverCredentialsAcquired_ && sspi_.freeCredentialsHandle) sspi_.freeCredentialsHandle(&serverCredentials_);
  } catch (...) {
  }
  sspi_ = SspiFunctions();
}

bool SSPIAuthenticationCheck::check(const std::u16string& userName, const std::u16string& password,
                                    const std::u16string& domain) {
  try {
    // The flag goes up once the client credentials are acquired; a second handshake would
    // overwrite handles that still have to be freed.
    if (!sspi_.required() || clientCredentialsAcquired_) return false;  // one check per object
    return handshake(userName, password, domain) && loggedOnAs(userName);
  } catch (...) {
    return false;
  }
}

// Three tokens travel: the negotiation in a, the challenge in b, the answer in a again. The legs
// test for < 0 because SEC_I_CONTINUE_NEEDED, the normal result of a first leg, is positive while
// errors are negative. Each flag is set as soon as its handle exists, so an early return leaves a
// true record for the destructor.
bool SSPIAuthenticationCheck::handshake(const std::u16string& userName, const std::u16string& password,
                                        const std::u16string& domain) {
  TokenBuffer a(maxToken_), b(maxToken_);
  SEC_WINNT_AUTH_IDENTITY_W identity{};
  identity.User = units(userName);
  // The lengths count UTF-16 units, not bytes: "alice" gives 5.
  identity.UserLength = static_cast<ULONG>(userName.size());
  identity.Domain = units(domain);
  identity.DomainLength = static_cast<ULONG>(domain.size());
  identity.Password = units(password);
  identity.PasswordLength = static_cast<ULONG>(password.size());
  identity.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
  ULONG attributes = 0;
  TimeStamp expiry{};

  // Client, first leg.
  if (sspi_.acquireCredentialsHandle(nullptr, kPackage, SECPKG_CRED_OUTBOUND, nullptr, &identity, nullptr, nullptr,
                                     &clientCredentials_, &expiry) < 0)
    return false;
  clientCredentialsAcquired_ = true;
  if (sspi_.initializeSecurityContext(&clientCredentials_, nullptr, nullptr, 0, 0, SECURITY_NATIVE_DREP, nullptr, 0,
                                      &clientContext_, a.out(), &attributes, &expiry) < 0)
    return false;
  clientContextMade_ = true;
  const ULONG negotiation = a.buffer.cbBuffer;

  // Server, first leg.
  if (sspi_.acquireCredentialsHandle(nullptr, kPackage, SECPKG_CRED_INBOUND, nullptr, nullptr, nullptr, nullptr,
                                     &serverCredentials_, &expiry) < 0)
    return false;
  serverCredentialsAcquired_ = true;
  if (sspi_.acceptSecurityContext(&serverCredentials_, nullptr, a.in(negotiation), 0, SECURITY_NATIVE_DREP,
                                  &serverContext_, b.out(), &attributes, &expiry) < 0)
    return false;
  serverContextMade_ = true;
  const ULONG challenge = b.buffer.cbBuffer;

  // Client, second leg.
  if (sspi_.initializeSecurityContext(&clientCredentials_, &clientContext_, nullptr, 0, 0, SECURITY_NATIVE_DREP,
                                      b.in(challenge), 0, &clientContext_, a.out(), &attributes, &expiry) < 0)
    return false;
  const ULONG answer = a.buffer.cbBuffer;

  // Server, second leg: it must complete the logon, not ask for more.
  return sspi_.acceptSecurityContext(&serverCredentials_, &serverContext_, a.in(answer), 0, SECURITY_NATIVE_DREP,
                                     &serverContext_, b.out(), &attributes, &expiry) == SEC_E_OK;
}

// A completed handshake is not enough, since Windows may have let the caller in as Guest. The
// server context is therefore asked for the account name, and if it cannot be asked, the check
// fails.
bool SSPIAuthenticationCheck::loggedOnAs(const std::u16string& userName) {
  if (!sspi_.queryContextAttributes) return false;
  SecPkgContext_NamesW names{};
  if (sspi_.queryContextAttributes(&serverContext_, SECPKG_ATTR_NAMES, &names) != SEC_E_OK || !names.sUserName)
    return false;
  // Copied before freeContextBuffer releases the string.
  std::u16string full = names.sUserName;
  sspi_.freeContextBuffer(names.sUserName);
  const size_t slash = full.find_last_of(u'\\');
  // Drops the domain: in PRINTPC\alice the backslash is at index 7, so the account is "alice". A
  // name without a backslash is taken whole.
  const std::u16string account = slash == std::u16string::npos ? full : full.substr(slash + 1);
  // Guest is refused even when it is the very name asked for.
  return EqualsNoCase(account, userName) && !EqualsNoCase(account, u"Guest");
}
