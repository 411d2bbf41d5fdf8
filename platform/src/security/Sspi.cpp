// The NTLM package of the stand-in. Its tokens are our own: a four-byte mark,
// the leg (1 negotiation, 2 challenge, 3 answer), then the leg's data. The
// answer carries the account's name and domain and a digest of the server's
// challenge with the password, so the server proves the password without
// seeing it.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "../Internal.h"
#include "Accounts.h"
#include "win/sspi.h"

using namespace tesnav::detail;

namespace {

constexpr ULONG kMaxToken = 1024;
// Stored in dwUpper of the handles given out here; dwLower holds the id.
constexpr ULONG_PTR kHandleMark = 0x74535350;  // "tSSP"
const BYTE kTokenMark[4] = {'T', 'S', 'S', 'P'};

enum Leg : BYTE { kNegotiate = 1, kChallenge = 2, kAnswer = 3 };

// Only an outbound credential fills the texts. An inbound one leaves them empty, since the server
// side takes its accounts from the identity.
struct Credential {
  bool outbound = false;
  std::u16string user;
  std::u16string domain;
  std::u16string password;
};

// One side's state in a handshake. The challenge is set on the server side only, and the names may
// be queried only once complete is set.
struct Context {
  bool server = false;
  ULONG_PTR credential = 0;
  bool complete = false;
  uint64_t challenge = 0;
  std::u16string user;  // the account it logged on once complete
  std::u16string domain;
};

// One mutex guards everything here. Credentials and contexts draw their ids from the same counter,
// so an id of one kind is never also an id of the other.
struct SspiState {
  std::mutex mutex;
  ULONG_PTR next = 1;
  std::map<ULONG_PTR, Credential> credentials;
  std::map<ULONG_PTR, Context> contexts;
  std::set<void*> buffers;  // what FreeContextBuffer frees
};

// Never destroyed, so calls made while the process is shutting down still find a live mutex and
// maps.
SspiState& state() {
  static auto* s = new SspiState;
  return *s;
}

// Tests the mark only. Whether the id is still live takes a lookup in the matching map, so callers
// do both.
bool isOurs(const SecHandle* handle) { return handle && handle->dwUpper == kHandleMark; }

// The caller must hold the state's mutex, which is not recursive. The memory is zeroed, and
// QueryContextAttributesW relies on that for its closing zero.
void* allocBuffer(size_t bytes) {
  void* p = std::calloc(1, bytes);
  if (p) state().buffers.insert(p);
  return p;
}

// Client and server must reach the same value, so the challenge and each character are fed in low
// byte first whatever the host's byte order; 'A' goes in as 0x41, 0x00. Each byte is xored in and
// then multiplied, in the manner of FNV-1a, which makes the order of the bytes matter.
uint64_t digest(uint64_t challenge, const std::u16string& password) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (int i = 0; i < 8; ++i) mix(static_cast<uint8_t>(challenge >> (8 * i)));
  for (char16_t c : password) {
    mix(static_cast<uint8_t>(c));
    mix(static_cast<uint8_t>(c >> 8));
  }
  return h;
}

// The counter keeps two calls in the same clock tick apart: its odd multiplier maps different
// counts to different products. Being atomic, it does not depend on the state's mutex.
uint64_t newChallenge() {
  static std::atomic<uint64_t> counter{0};
  const uint64_t now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (now * 6364136223846793005ull) ^ (++counter * 1442695040888963407ull);
}

// --- tokens ---------------------------------------------------------------------

struct TokenWriter {
  std::vector<BYTE> bytes;
  // Mark and leg make five bytes, which is where TokenReader starts reading fields.
  explicit TokenWriter(Leg leg) : bytes(kTokenMark, kTokenMark + 4) { bytes.push_back(leg); }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
  }
  // A length word in characters comes first, then two bytes for each character, all low byte
  // first: "AB" becomes 02 00 41 00 42 00. Longer text is cut at 65535, the most the length word
  // can express.
  void text(const std::u16string& s) {
    const size_t n = std::min<size_t>(s.size(), 0xFFFF);
    bytes.push_back(static_cast<BYTE>(n));
    bytes.push_back(static_cast<BYTE>(n >> 8));
    for (size_t i = 0; i < n; ++i) {
      bytes.push_back(static_cast<BYTE>(s[i]));
      bytes.push_back(static_cast<BYTE>(s[i] >> 8));
    }
  }
};

struct TokenReader {
  const BYTE* data;
  size_t size;
  // The constructor accepts only tokens of at least 5 bytes, so size - at cannot wrap below zero
  // while ok holds.
  size_t at = 5;
  // Once false it stays false, and later reads return 0 or empty text. Callers can therefore read
  // all their fields and check once at the end.
  bool ok;
  TokenReader(const BYTE* d, size_t n, Leg leg)
      : data(d), size(n), ok(d && n >= 5 && std::memcmp(d, kTokenMark, 4) == 0 && d[4] == leg) {}
  uint64_t u64() {
    // The comma expression clears ok and then returns 0.
    if (!ok || size - at < 8) return ok = false, 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(data[at + i]) << (8 * i);
    at += 8;
    return v;
  }
  std::u16string text() {
    if (!ok || size - at < 2) return ok = false, u"";
    const size_t n = data[at] | data[at + 1] << 8;
    at += 2;
    // The length comes from the token, so it is held against what remains before the string is
    // allocated: a length of 3 needs 6 more bytes.
    if (size - at < 2 * n) return ok = false, u"";
    std::u16string s(n, u'\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char16_t>(data[at + 2 * i] | data[at + 2 * i + 1] << 8);
    at += 2 * n;
    return s;
  }
};

// The token buffer of a descriptor; null when there is none.
SecBuffer* tokenBuffer(PSecBufferDesc desc) {
  if (!desc || !desc->pBuffers) return nullptr;
  // The top four bits of BufferType carry attribute flags such as read-only and are masked off
  // before comparing. The first token buffer wins.
  for (ULONG i = 0; i < desc->cBuffers; ++i)
    if ((desc->pBuffers[i].BufferType & 0x0FFFFFFFu) == SECBUFFER_TOKEN) return &desc->pBuffers[i];
  return nullptr;
}

// cbBuffer is the capacity on entry and the token's length on success, so a caller who reuses the
// buffer must set it again. On failure it stays unchanged. An empty token needs a token buffer but
// no memory behind it.
SECURITY_STATUS writeToken(PSecBufferDesc output, const std::vector<BYTE>& bytes) {
  SecBuffer* out = tokenBuffer(output);
  if (!out || (!out->pvBuffer && !bytes.empty())) return SEC_E_INVALID_TOKEN;
  if (out->cbBuffer < bytes.size()) return SEC_E_BUFFER_TOO_SMALL;
  if (!bytes.empty()) std::memcpy(out->pvBuffer, bytes.data(), bytes.size());
  out->cbBuffer = static_cast<ULONG>(bytes.size());
  return SEC_E_OK;
}

// Call with the state's mutex held. Counting starts at 1 and erased ids are not handed out again.
ULONG_PTR newId(SspiState& s) { return s.next++; }

void giveHandle(PSecHandle handle, ULONG_PTR id) {
  handle->dwLower = id;
  handle->dwUpper = kHandleMark;
}

// The length is in characters, not bytes, and the text needs no closing zero. A null pointer gives
// empty text whatever the length says.
std::u16string identityText(const USHORT* text, ULONG length) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text), length) : std::u16string();
}

// The server's verdict on an answer: the account proven, Guest, or none.
bool proveAnswer(const tesnav::Identity& identity, const std::u16string& user, const std::u16string& domain,
                 uint64_t challenge, uint64_t response, Context& context) {
  // A listed account has to match on its own password: a wrong digest or a disabled account is
  // denied and does not fall through to Guest. The context's names are written only on success.
  std::optional<tesnav::IdentityAccount> account = findAccount(identity, user, domain);
  if (account) {
    if (account->disabled || digest(challenge, account->password) != response) return false;
    context.user = account->user;
    context.domain = account->domain;
    return true;
  }
  // Reached only for names that are not listed; with Guest enabled, neither name nor digest
  // matters any more.
  if (!identity.guestEnabled) return false;
  context.user = u"Guest";
  context.domain = identity.computer;
  return true;
}

}  // namespace

extern "C" {

SECURITY_STATUS QuerySecurityPackageInfoW(SEC_WCHAR* packageName, PSecPkgInfoW* packageInfo) {
  if (!packageName || !packageInfo) return SEC_E_INVALID_HANDLE;
  *packageInfo = nullptr;
  if (!equalNoCase(packageName, u"NTLM")) return SEC_E_SECPKG_NOT_FOUND;
  static const char16_t kName[] = u"NTLM";
  static const char16_t kComment[] = u"NTLM Security Package";
  std::lock_guard<std::mutex> lock(state().mutex);
  // Record and both strings share one allocation, so a single FreeContextBuffer call releases them
  // all. The sizes of the arrays include their closing zeros.
  auto* info = static_cast<BYTE*>(allocBuffer(sizeof(SecPkgInfoW) + sizeof kName + sizeof kComment));
  if (!info) return SEC_E_INSUFFICIENT_MEMORY;
  auto* record = reinterpret_cast<SecPkgInfoW*>(info);
  record->fCapabilities = 0x00082B37;
  record->wVersion = 1;
  record->wRPCID = 10;
  record->cbMaxToken = kMaxToken;
  record->Name = reinterpret_cast<SEC_WCHAR*>(info + sizeof(SecPkgInfoW));
  std::memcpy(record->Name, kName, sizeof kName);
  record->Comment = reinterpret_cast<SEC_WCHAR*>(info + sizeof(SecPkgInfoW) + sizeof kName);
  std::memcpy(record->Comment, kComment, sizeof kComment);
  *packageInfo = record;
  return SEC_E_OK;
}

SECURITY_STATUS FreeContextBuffer(PVOID buffer) {
  if (!buffer) return SEC_E_OK;
  std::lock_guard<std::mutex> lock(state().mutex);
  // Only pointers still in the set reach std::free; a foreign pointer or a second call gets
  // SEC_E_INVALID_HANDLE. Null counts as success.
  if (!state().buffers.erase(buffer)) return SEC_E_INVALID_HANDLE;
  std::free(buffer);
  return SEC_E_OK;
}

SECURITY_STATUS AcquireCredentialsHandleW(SEC_WCHAR*, SEC_WCHAR* package, ULONG credentialUse, PVOID, PVOID authData,
                                          SEC_GET_KEY_FN, PVOID, PCredHandle credential, PTimeStamp expiry) {
  if (!credential) return SEC_E_INVALID_HANDLE;
  if (!package || !equalNoCase(package, u"NTLM")) return SEC_E_SECPKG_NOT_FOUND;
  // Outbound wins when both use bits are set, and AcceptSecurityContext then refuses the
  // credential.
  const bool outbound = (credentialUse & SECPKG_CRED_OUTBOUND) != 0;
  if (!outbound && !(credentialUse & SECPKG_CRED_INBOUND)) return SEC_E_UNSUPPORTED_FUNCTION;
  Credential c;
  c.outbound = outbound;
  if (outbound) {
    if (authData) {
      const auto* id = static_cast<const SEC_WINNT_AUTH_IDENTITY_W*>(authData);
      // identityText reads 16-bit characters, so only the Unicode form is accepted.
      if (id->Flags != SEC_WINNT_AUTH_IDENTITY_UNICODE) return SEC_E_UNKNOWN_CREDENTIALS;
      c.user = identityText(id->User, id->UserLength);
      c.domain = identityText(id->Domain, id->DomainLength);
      c.password = identityText(id->Password, id->PasswordLength);
    } else {
      // The caller's own logon: its account and, when listed, its password.
      const tesnav::Identity identity = tesnav::currentIdentity();
      c.user = threadUserName();
      c.domain = userDomainName();
      if (auto account = findAccount(identity, c.user, c.domain)) c.password = account->password;
    }
  }
  // Taken only now, so the identity and user lookups above run without the lock.
  std::lock_guard<std::mutex> lock(state().mutex);
  const ULONG_PTR id = newId(state());
  state().credentials[id] = c;
  giveHandle(credential, id);
  // The largest value the field holds, standing for no expiry.
  if (expiry) expiry->QuadPart = 0x7FFFFFFFFFFFFFFFll;
  return SEC_E_OK;
}

// The client calls twice. Without a context it gets the negotiation token, a new handle and
// SEC_I_CONTINUE_NEEDED; with that handle and the server's challenge it gets the answer and
// SEC_E_OK. The credential must stay alive for both calls, as the second reads the name and
// password from it.
SECURITY_STATUS InitializeSecurityContextW(PCredHandle credential, PCtxtHandle context, SEC_WCHAR*, ULONG, ULONG, ULONG,
                                           PSecBufferDesc input, ULONG, PCtxtHandle newContext, PSecBufferDesc output,
                                           PULONG contextAttr, PTimeStamp expiry) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!isOurs(credential) || !s.credentials.count(credential->dwLower)) return SEC_E_INVALID_HANDLE;
  // The id was just found, so operator[] adds nothing, and the reference holds because the lock is
  // kept to the end of the call.
  const Credential& c = s.credentials[credential->dwLower];
  if (!c.outbound) return SEC_E_NO_CREDENTIALS;
  if (contextAttr) *contextAttr = 0;
  if (expiry) expiry->QuadPart = 0x7FFFFFFFFFFFFFFFll;
  if (!context) {
    if (!newContext) return SEC_E_INVALID_HANDLE;
    // The token is written before the context is stored, so a buffer that is too small leaves no
    // context behind and the call can be repeated.
    SECURITY_STATUS status = writeToken(output, TokenWriter(kNegotiate).bytes);
    if (status != SEC_E_OK) return status;
    const ULONG_PTR id = newId(s);
    Context ctx;
    ctx.credential = credential->dwLower;
    s.contexts[id] = ctx;
    giveHandle(newContext, id);
    return SEC_I_CONTINUE_NEEDED;
  }
  if (!isOurs(context) || !s.contexts.count(context->dwLower)) return SEC_E_INVALID_HANDLE;
  Context& ctx = s.contexts[context->dwLower];
  // Refuses a server context or one that has already answered.
  if (ctx.server || ctx.complete) return SEC_E_INVALID_HANDLE;
  const SecBuffer* in = tokenBuffer(input);
  // Without an input token the reader gets null data, starts with ok false, and the call ends in
  // SEC_E_INVALID_TOKEN.
  TokenReader reader(in ? static_cast<const BYTE*>(in->pvBuffer) : nullptr, in ? in->cbBuffer : 0, kChallenge);
  const uint64_t challenge = reader.u64();
  if (!reader.ok) return SEC_E_INVALID_TOKEN;
  TokenWriter answer(kAnswer);
  // The order of name, domain and digest must match the reads in AcceptSecurityContext.
  answer.text(c.user);
  answer.text(c.domain);
  answer.u64(digest(challenge, c.password));
  SECURITY_STATUS status = writeToken(output, answer.bytes);
  if (status != SEC_E_OK) return status;
  // Set only after the answer has been written, so a caller with too small a buffer can repeat
  // this step with the same challenge. Completion here means the answer is out; the server's
  // verdict does not reach this side.
  ctx.complete = true;
  ctx.user = c.user;
  ctx.domain = c.domain;
  if (newContext) *newContext = *context;
  return SEC_E_OK;
}

// The server also calls twice: a negotiation token yields a challenge and a new context, then the
// answer is judged against that context. Only an inbound credential is accepted.
SECURITY_STATUS AcceptSecurityContext(PCredHandle credential, PCtxtHandle context, PSecBufferDesc input, ULONG, ULONG,
                                      PCtxtHandle newContext, PSecBufferDesc output, PULONG contextAttr,
                                      PTimeStamp expiry) {
  // Fetched before the lock is taken, so that lookup does not run under the state's mutex.
  const tesnav::Identity identity = tesnav::currentIdentity();
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!isOurs(credential) || !s.credentials.count(credential->dwLower)) return SEC_E_INVALID_HANDLE;
  if (s.credentials[credential->dwLower].outbound) return SEC_E_NO_CREDENTIALS;
  if (contextAttr) *contextAttr = 0;
  if (expiry) expiry->QuadPart = 0x7FFFFFFFFFFFFFFFll;
  const SecBuffer* in = tokenBuffer(input);
  const BYTE* data = in ? static_cast<const BYTE*>(in->pvBuffer) : nullptr;
  const size_t size = in ? in->cbBuffer : 0;
  if (!context) {
    if (!newContext || !TokenReader(data, size, kNegotiate).ok)
      return newContext ? SEC_E_INVALID_TOKEN : SEC_E_INVALID_HANDLE;
    Context ctx;
    ctx.server = true;
    ctx.credential = credential->dwLower;
    // Kept in the context because the answer carries only a digest; proveAnswer recomputes it from
    // this value and the listed password.
    ctx.challenge = newChallenge();
    TokenWriter challenge(kChallenge);
    challenge.u64(ctx.challenge);
    SECURITY_STATUS status = writeToken(output, challenge.bytes);
    if (status != SEC_E_OK) return status;
    const ULONG_PTR id = newId(s);
    s.contexts[id] = ctx;
    giveHandle(newContext, id);
    return SEC_I_CONTINUE_NEEDED;
  }
  if (!isOurs(context) || !s.contexts.count(context->dwLower)) return SEC_E_INVALID_HANDLE;
  Context& ctx = s.contexts[context->dwLower];
  if (!ctx.server || ctx.complete) return SEC_E_INVALID_HANDLE;
  TokenReader reader(data, size, kAnswer);
  const std::u16string user = reader.text();
  const std::u16string domain = reader.text();
  const uint64_t response = reader.u64();
  if (!reader.ok) return SEC_E_INVALID_TOKEN;
  if (!proveAnswer(identity, user, domain, ctx.challenge, response, ctx)) return SEC_E_LOGON_DENIED;
  ctx.complete = true;
  // The last leg sends nothing, so the output token's length becomes 0. A caller without an output
  // token buffer makes writeToken return SEC_E_INVALID_TOKEN, which does not count as a failure
  // here.
  SECURITY_STATUS status = writeToken(output, {});
  if (status != SEC_E_OK && status != SEC_E_INVALID_TOKEN) return status;
  if (newContext) *newContext = *context;
  return SEC_E_OK;
}

SECURITY_STATUS DeleteSecurityContext(PCtxtHandle context) {
  std::lock_guard<std::mutex> lock(state().mutex);
  // A second delete finds nothing to erase and reports an invalid handle.
  if (!isOurs(context) || !state().contexts.erase(context->dwLower)) return SEC_E_INVALID_HANDLE;
  return SEC_E_OK;
}

// Contexts made from the credential stay in their map and still answer name queries, but an
// unfinished handshake cannot go on, since each step looks the credential up again.
SECURITY_STATUS FreeCredentialsHandle(PCredHandle credential) {
  std::lock_guard<std::mutex> lock(state().mutex);
  if (!isOurs(credential) || !state().credentials.erase(credential->dwLower)) return SEC_E_INVALID_HANDLE;
  return SEC_E_OK;
}

SECURITY_STATUS QueryContextAttributesW(PCtxtHandle context, ULONG attribute, PVOID buffer) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!isOurs(context) || !s.contexts.count(context->dwLower)) return SEC_E_INVALID_HANDLE;
  if (attribute != SECPKG_ATTR_NAMES) return SEC_E_UNSUPPORTED_FUNCTION;
  if (!buffer) return SEC_E_INVALID_TOKEN;
  const Context& ctx = s.contexts[context->dwLower];
  // Before completion no account has been settled, so there is no name to give.
  if (!ctx.complete) return SEC_E_INVALID_HANDLE;
  const std::u16string name = ctx.domain + u"\\" + ctx.user;
  // One character more than the name, left zero by allocBuffer, ends the text. The result reads
  // "PC\ann" and the caller releases it with FreeContextBuffer.
  auto* text = static_cast<SEC_WCHAR*>(allocBuffer((name.size() + 1) * sizeof(SEC_WCHAR)));
  if (!text) return SEC_E_INSUFFICIENT_MEMORY;
  std::memcpy(text, name.data(), name.size() * sizeof(SEC_WCHAR));
  static_cast<SecPkgContext_NamesW*>(buffer)->sUserName = text;
  return SEC_E_OK;
}

}  // extern "C"
