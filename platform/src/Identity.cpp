/*
 * Simulates the Windows account, token, session, process and version calls from a single
 * description, an Identity. identity() takes it from a script set by setIdentity or else from
 * identity.json below the root folder, fills the gaps with defaults drawn from the host, and
 * returns a copy for the caller to work on. Tokens and opened processes are objects in the handle
 * table that carry their own copied data. Impersonation is token data kept per thread, and it
 * overrides the process's user wherever the thread's user or domain is asked for.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/json.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Internal.h"
#include "tesnav/Identity.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

using namespace tesnav::detail;
using tesnav::Identity;
using tesnav::IdentityProcess;
using tesnav::IdentitySession;

namespace {

// --- The identity --------------------------------------------------------------

struct IdentityState {
  // Guards every field below; identity() holds it while it checks and parses the file too.
  std::mutex mutex;
  bool scripted = false;
  // Kept as it was set: the defaults are filled in on the copy that identity() returns, at each
  // call.
  Identity script;
  // Cache of identity.json.
  std::string cachedPath;
  struct timespec cachedTime {};
  // No file has size -1, so the empty cache cannot match.
  off_t cachedSize = -1;
  bool cachedPresent = false;
  // The parsed file before defaults, so that a changed environment or host name still shows in the
  // next answer.
  Identity cached;
};

// Allocated once and not destroyed, so that calls made during process exit still find it.
IdentityState& state() {
  static auto* s = new IdentityState;
  return *s;
}

// Anything but a string reads as empty text, which fillDefaults treats as absent for the fields it
// covers.
std::u16string u16(const Json::Value& v) { return v.isString() ? tesnav::utf16FromUtf8(v.asString()) : u""; }

// The position in the list is the WTS_CONNECTSTATE_CLASS value, so the order must stay: "idle"
// gives 5. The match is case-sensitive, and an unknown name counts as disconnected, 4.
uint32_t connectState(const std::string& s) {
  static const char* names[] = {"active", "connected", "connectquery", "shadow", "disconnected",
                                "idle",   "listen",    "reset",        "down",   "init"};
  for (uint32_t i = 0; i < 10; ++i)
    if (s == names[i]) return i;
  return 4;
}

// Needs a freshly made Identity, because the lists are appended to. False means the file could not
// be opened or parsed, or holds something other than an object; id is untouched then. Numbers of
// the wrong type keep the value the structure started with.
bool parseIdentity(const std::string& path, Identity& id) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  Json::CharReaderBuilder builder;
  Json::Value root;
  std::string errors;
  if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) return false;
  id.user = u16(root["user"]);
  id.domain = u16(root["domain"]);
  id.computer = u16(root["computer"]);
  if (root["session"].isUInt()) id.session = root["session"].asUInt();
  for (auto& s : root["sessions"]) {
    IdentitySession session;
    if (s["id"].isUInt()) session.id = s["id"].asUInt();
    if (s["station"].isString()) session.station = u16(s["station"]);
    // An absent state means active (0), whereas an unrecognised name means disconnected (4).
    session.state = s["state"].isString() ? connectState(s["state"].asString()) : 0;
    session.user = u16(s["user"]);
    session.domain = u16(s["domain"]);
    id.sessions.push_back(session);
  }
  for (auto& p : root["processes"]) {
    IdentityProcess process;
    if (p["pid"].isUInt()) process.pid = p["pid"].asUInt();
    process.name = u16(p["name"]);
    process.user = u16(p["user"]);
    process.domain = u16(p["domain"]);
    if (p["session"].isUInt()) process.session = p["session"].asUInt();
    process.denied = p["denied"].isBool() && p["denied"].asBool();
    id.processes.push_back(process);
  }
  if (root.isMember("sessions") || root.isMember("processes")) id.defaultSessionsAndProcesses = false;
  const Json::Value& v = root["version"];
  if (v.isObject()) {
    if (v["major"].isUInt()) id.version.major = v["major"].asUInt();
    if (v["minor"].isUInt()) id.version.minor = v["minor"].asUInt();
    if (v["build"].isUInt()) id.version.build = v["build"].asUInt();
    if (v["productType"].isUInt()) id.version.productType = static_cast<uint8_t>(v["productType"].asUInt());
    if (v["servicePackMajor"].isUInt())
      id.version.servicePackMajor = static_cast<uint16_t>(v["servicePackMajor"].asUInt());
    id.version.servicePack = u16(v["servicePack"]);
  }
  for (auto& m : root["unavailableModules"]) id.unavailableModules.push_back(u16(m));
  for (auto& a : root["accounts"]) {
    tesnav::IdentityAccount account;
    account.user = u16(a["user"]);
    account.domain = u16(a["domain"]);
    account.password = u16(a["password"]);
    account.disabled = a["disabled"].isBool() && a["disabled"].asBool();
    // An account without a user name could not be looked up, so it is dropped.
    if (!account.user.empty()) id.accounts.push_back(account);
  }
  id.guestEnabled = root["guest"].isBool() && root["guest"].asBool();
  return true;
}

// The account database's name of a user, looked up once per user: the
// identity is asked for at every printer and registry call.
bool accountOf(uid_t uid, std::u16string& name) {
  static std::mutex lock;
  static auto* known = new std::map<uid_t, std::optional<std::u16string>>;  // outlives every caller
  std::lock_guard<std::mutex> guard(lock);
  auto it = known->find(uid);
  if (it == known->end()) {
    struct passwd pw, *result = nullptr;
    char buffer[4096];
    // Stays empty when the lookup fails, and is stored all the same: an unknown uid is not asked
    // for again. An entry too large for the buffer also counts as a failure.
    std::optional<std::u16string> found;
    if (getpwuid_r(uid, &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_name)
      found = tesnav::utf16FromUtf8(result->pw_name);
    it = known->emplace(uid, std::move(found)).first;
  }
  if (!it->second) return false;
  name = *it->second;
  return true;
}

// Tries TESNAV_USER, the account of the effective uid, USER, and finally "user". A variable set to
// an empty string counts as unset.
std::u16string loginName() {
  const char* env = std::getenv("TESNAV_USER");
  if (env && *env) return tesnav::utf16FromUtf8(env);
  std::u16string name;
  if (accountOf(geteuid(), name)) return name;
  const char* user = std::getenv("USER");
  return tesnav::utf16FromUtf8(user && *user ? user : "user");
}

std::u16string hostName() {
  char host[256] = {};
  // The length leaves out the last byte, which the initialiser made zero, so a name cut to fit is
  // still terminated.
  gethostname(host, sizeof host - 1);
  std::u16string name = tesnav::utf16FromUtf8(host);
  // The domain part goes before the length limit is applied, so that the limit counts the host
  // part alone. "print-server-long-name.lan" loses ".lan" and is then cut to its first 15
  // characters, "print-server-lo", apart from the case folding.
  size_t dot = name.find(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  for (auto& c : name) c = foldCase(c);
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  return name.empty() ? u"TESNAV" : name;
}

bool isSystemAccount(const std::u16string& user) {
  return equalNoCase(user, u"SYSTEM") || equalNoCase(user, u"LOCAL SERVICE") || equalNoCase(user, u"NETWORK SERVICE");
}

// The order matters: the domain is derived from the user and the computer, and the default
// sessions and processes copy the finished user and domain.
void fillDefaults(Identity& id) {
  if (id.user.empty()) id.user = loginName();
  if (id.computer.empty()) id.computer = hostName();
  if (id.domain.empty()) id.domain = isSystemAccount(id.user) ? u"NT AUTHORITY" : id.computer;
  // Made-up sessions appear only if the flag allows them and both lists are empty, so that they
  // never mix with described ones.
  if (id.defaultSessionsAndProcesses && id.sessions.empty() && id.processes.empty()) {
    IdentitySession services;
    services.id = 0;
    services.station = u"Services";
    services.state = 4;  // disconnected
    id.sessions.push_back(services);
    // A system account has nobody logged on at the console, so it gets the Services session alone.
    if (!isSystemAccount(id.user)) {
      IdentitySession console;
      // Session 0 belongs to Services, so an identity in session 0 still gets its console in
      // session 1; an identity in session 3 gets console 3.
      console.id = id.session == 0 ? 1 : id.session;
      console.station = u"Console";
      console.state = 0;
      console.user = id.user;
      console.domain = id.domain;
      id.sessions.push_back(console);
      IdentityProcess explorer;
      explorer.pid = 0x7FF0;
      explorer.name = u"explorer.exe";
      explorer.user = id.user;
      explorer.domain = id.domain;
      explorer.session = console.id;
      id.processes.push_back(explorer);
    }
  }
  // A session without a user keeps its empty domain, since nobody is logged on there.
  for (auto& s : id.sessions)
    if (!s.user.empty() && s.domain.empty()) s.domain = id.computer;
  for (auto& p : id.processes)
    if (p.domain.empty()) p.domain = isSystemAccount(p.user) ? u"NT AUTHORITY" : id.computer;
  for (auto& a : id.accounts)
    if (a.domain.empty()) a.domain = id.computer;
}

// A script takes precedence over the file, and the answer is a copy that later changes do not
// reach. The mutex is not recursive and stays held through fillDefaults, so nothing called from
// here may call identity() again.
Identity identity() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Identity id;
  if (s.scripted) {
    id = s.script;
  } else {
    std::string path = tesnav::rootFolder() + "/identity.json";
    struct stat st;
    bool present = stat(path.c_str(), &st) == 0;
    // The path is compared as well as size and time, because the root folder may differ from the
    // one the cache was read from.
    if (present && path == s.cachedPath && s.cachedPresent && st.st_size == s.cachedSize &&
        st.st_mtim.tv_sec == s.cachedTime.tv_sec && st.st_mtim.tv_nsec == s.cachedTime.tv_nsec) {
      id = s.cached;
    } else if (present && parseIdentity(path, id)) {
      s.cachedPath = path;
      s.cachedTime = st.st_mtim;
      s.cachedSize = st.st_size;
      s.cachedPresent = true;
      s.cached = id;
    } else {
      // A missing or unparsable file yields the default identity rather than an error. The cache
      // is left as it was, and a file that failed to parse is tried again at the next call.
      id = Identity();
    }
  }
  fillDefaults(id);
  return id;
}

std::string programBaseName() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "program";
  // readlink writes no terminator; the length passed above left room for this one.
  path[n] = 0;
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// --- Accounts ----------------------------------------------------------------

struct Account {
  std::u16string name;
  std::u16string domain;
  SID_NAME_USE use;
  std::vector<BYTE> sid;
};

// Lays out a binary SID: revision 1, the number of subauthorities, a six-byte authority whose
// lowest byte comes last, then the subauthorities at four bytes each. makeSid(5, {32, 544}) is
// S-1-5-32-544 and takes 16 bytes.
std::vector<BYTE> makeSid(BYTE authority, std::vector<DWORD> subs) {
  std::vector<BYTE> sid(8 + 4 * subs.size(), 0);
  sid[0] = 1;
  sid[1] = static_cast<BYTE>(subs.size());
  sid[7] = authority;
  std::memcpy(&sid[8], subs.data(), 4 * subs.size());
  return sid;
}

// Derives a repeatable relative id from 1000 to 100999 by hashing the case-folded name, so the
// same user gets the same SID in every process without a stored database. Two different names can
// share an id.
DWORD userRid(const std::u16string& name) {
  uint32_t h = 2166136261u;
  for (char16_t c : name) h = (h ^ foldCase(c)) * 16777619u;
  return 1000 + h % 100000;
}

// Builds the account list that names and SIDs are looked up in. Lookups take the first match, so
// the order is part of the result: well-known accounts, the identity's own user, then the users of
// sessions, processes and configured accounts, and last the guest.
std::vector<Account> accounts(const Identity& id) {
  std::vector<Account> list = {
      {u"SYSTEM", u"NT AUTHORITY", SidTypeWellKnownGroup, makeSid(5, {18})},
      {u"LOCAL SERVICE", u"NT AUTHORITY", SidTypeWellKnownGroup, makeSid(5, {19})},
      {u"NETWORK SERVICE", u"NT AUTHORITY", SidTypeWellKnownGroup, makeSid(5, {20})},
      {u"Authenticated Users", u"NT AUTHORITY", SidTypeWellKnownGroup, makeSid(5, {11})},
      {u"INTERACTIVE", u"NT AUTHORITY", SidTypeWellKnownGroup, makeSid(5, {4})},
      {u"Administrators", u"BUILTIN", SidTypeAlias, makeSid(5, {32, 544})},
      {u"Users", u"BUILTIN", SidTypeAlias, makeSid(5, {32, 545})},
      {u"Guests", u"BUILTIN", SidTypeAlias, makeSid(5, {32, 546})},
      {u"Everyone", u"", SidTypeWellKnownGroup, makeSid(1, {0})},
      {u"CREATOR OWNER", u"", SidTypeWellKnownGroup, makeSid(3, {0})},
      {u"CREATOR GROUP", u"", SidTypeWellKnownGroup, makeSid(3, {1})},
  };
  auto addUser = [&](const std::u16string& name, const std::u16string& domain) {
    if (name.empty()) return;
    // Duplicates are judged by name alone: the same name in a second domain is not added, and a
    // user called SYSTEM keeps the well-known SID.
    for (auto& a : list)
      if (equalNoCase(a.name, name)) return;
    list.push_back(
        {name, domain.empty() ? id.computer : domain, SidTypeUser, makeSid(5, {21, 1000, 1000, 1000, userRid(name)})});
  };
  addUser(id.user, id.domain);
  for (auto& s : id.sessions) addUser(s.user, s.domain);
  for (auto& p : id.processes) addUser(p.user, p.domain);
  for (auto& a : id.accounts) addUser(a.user, a.domain);
  if (id.guestEnabled) addUser(u"Guest", id.computer);
  return list;
}

// --- Tokens and processes ----------------------------------------------------

struct TokenData {
  // Copied by value into token objects and into the thread's impersonation, so neither changes
  // when the identity or another token does.
  std::u16string user;
  std::u16string domain;
  DWORD session = 0;
  TOKEN_TYPE type = TokenPrimary;
  SECURITY_IMPERSONATION_LEVEL level = SecurityImpersonation;
};

struct TokenObject : Object {
  TokenData data;
  Kind kind() const override { return Kind::Token; }
};

struct ProcessObject : Waitable {
  IdentityProcess process;
  Kind kind() const override { return Kind::Process; }
  DWORD tryAcquire(DWORD) override { return WAIT_TIMEOUT; }  // processes of the script never end
};

// Empty while the thread runs as the process's own user. A new thread starts out empty; it does
// not inherit its creator's impersonation.
thread_local std::optional<TokenData> t_impersonation;

// The type stays TokenPrimary here; ImpersonateSelf changes it on its copy.
TokenData processToken(const Identity& id) {
  TokenData t;
  t.user = id.user;
  t.domain = id.domain;
  t.session = id.session;
  return t;
}

// Each call makes a separate object and handle, even for equal data.
HANDLE newToken(const TokenData& data) {
  auto token = std::make_shared<TokenObject>();
  token->data = data;
  return insertHandle(token);
}

// The pid and program name are the real ones, while user, domain and session come from the
// identity.
IdentityProcess selfProcess(const Identity& id) {
  IdentityProcess self;
  self.pid = static_cast<DWORD>(getpid());
  self.name = tesnav::utf16FromUtf8(programBaseName());
  self.user = id.user;
  self.domain = id.domain;
  self.session = id.session;
  return self;
}

// The current-process pseudo-handle is answered from the identity as it is now; a handle from
// OpenProcess gives the data copied when it was opened.
bool processInfo(HANDLE handle, IdentityProcess& out) {
  if (handle == currentProcessHandle()) {
    out = selfProcess(identity());
    return true;
  }
  auto process = findAs<ProcessObject>(handle, Kind::Process);
  if (!process) return false;
  out = process->process;
  return true;
}

// A made-up module value for a process that has no real modules: pid 4 gives 0x140400000. Values
// lie a megabyte apart, so they differ between pids. They serve for comparison in
// GetModuleBaseNameW and point at nothing.
uintptr_t fakeModuleOf(DWORD pid) { return 0x140000000ull + (static_cast<uintptr_t>(pid) << 20); }

// The size includes the terminator, and a longer text is cut without an error: "notepad" with size
// 4 writes "not" and returns 3. Zero is returned for a missing buffer, and also for an empty text.
DWORD copyTruncating(const std::u16string& value, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  size_t n = std::min<size_t>(value.size(), size - 1);
  std::copy(value.begin(), value.begin() + n, buffer);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

template <class T>
BOOL fixedAnswer(const T& value, LPVOID information, DWORD length, PDWORD returnLength) {
  // Set before the length check, so that a caller can ask for the size with a null buffer.
  if (returnLength) *returnLength = sizeof(T);
  if (!information || length < sizeof(T)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  std::memcpy(information, &value, sizeof(T));
  return TRUE;
}

// The pointer leads into id's own list, so it is valid only while the caller's copy lives and its
// sessions stay unchanged.
const IdentitySession* findSession(const Identity& id, DWORD sessionId) {
  for (auto& s : id.sessions)
    if (s.id == sessionId) return &s;
  return nullptr;
}

// LPTR zeroes the block, which supplies the terminator. The byte count includes it: "abc" reports
// 8. The caller owns the block and releases it through WTSFreeMemory.
LPWSTR allocText(const std::u16string& value, DWORD* bytes) {
  auto* out = static_cast<LPWSTR>(LocalAlloc(LPTR, (value.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  std::copy(value.begin(), value.end(), out);
  if (bytes) *bytes = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
  return out;
}

// Callers must have checked that the size field covers at least OSVERSIONINFOW, and
// OSVERSIONINFOEXW when extended is true, because the clearing and the writes below rely on it.
void fillVersion(const Identity& id, OSVERSIONINFOW* info, bool extended) {
  DWORD size = info->dwOSVersionInfoSize;
  // Clears all but the size field, which the caller set and which stays as given.
  std::memset(reinterpret_cast<BYTE*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
  info->dwMajorVersion = id.version.major;
  info->dwMinorVersion = id.version.minor;
  info->dwBuildNumber = id.version.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // The field holds 128 characters; stopping at 127 leaves the last one zero as the terminator.
  std::u16string sp = id.version.servicePack.substr(0, 127);
  std::copy(sp.begin(), sp.end(), info->szCSDVersion);
  if (extended) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
    ex->wServicePackMajor = id.version.servicePackMajor;
    ex->wServicePackMinor = id.version.servicePackMinor;
    ex->wSuiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS
    ex->wProductType = id.version.productType;
  }
}

}  // namespace

namespace tesnav {

Identity currentIdentity() { return identity(); }

// From here on identity.json is ignored until resetIdentity. Existing tokens and running
// impersonations keep the data they copied earlier.
void setIdentity(const Identity& id) {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.scripted = true;
  s.script = id;
}

void resetIdentity() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.scripted = false;
}

// Acts on the calling thread alone and replaces any impersonation already in effect; RevertToSelf
// ends it. The user need not exist in the account list.
void impersonateUser(const std::u16string& user, const std::u16string& domain) {
  TokenData t;
  t.user = user;
  t.domain = domain.empty() ? identity().computer : domain;
  t.session = identity().session;
  t.type = TokenImpersonation;
  t_impersonation = t;
}

std::u16string impersonatedUser() { return t_impersonation ? t_impersonation->user : u""; }

}  // namespace tesnav

namespace tesnav::detail {

// The user that access should be judged by: the impersonated one if there is one. processUserName
// leaves impersonation out.
std::u16string threadUserName() { return t_impersonation ? t_impersonation->user : identity().user; }
std::u16string processUserName() { return identity().user; }

std::vector<BYTE> userSid(const std::u16string& user) {
  for (auto& a : accounts(identity()))
    if (equalNoCase(a.name, user)) return a.sid;
  // An unlisted user gets the SID that accounts() would give it, so the answer stays the same if
  // the user is listed later.
  return makeSid(5, {21, 1000, 1000, 1000, userRid(user)});
}

// The result is a primary token, the default type, in the identity's session.
HANDLE newUserToken(const std::u16string& user, const std::u16string& domain) {
  TokenData t;
  t.user = user;
  t.domain = domain;
  t.session = identity().session;
  return newToken(t);
}

// Empty for a handle that is not a token; folder lookups take that as the sign to use the thread's
// user.
std::u16string tokenUserName(HANDLE token) {
  auto object = findAs<TokenObject>(token, Kind::Token);
  return object ? object->data.user : u"";
}
std::u16string computerName() { return identity().computer; }
std::u16string userDomainName() { return t_impersonation ? t_impersonation->domain : identity().domain; }

bool systemModuleUnavailable(const std::u16string& baseName) {
  for (auto& m : identity().unavailableModules)
    if (equalNoCase(m, baseName)) return true;
  return false;
}

}  // namespace tesnav::detail

extern "C" {

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return copySized(threadUserName(), buffer, size, true, ERROR_INSUFFICIENT_BUFFER) ? TRUE : FALSE;
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Converted before the size check, because the size is counted in ANSI bytes, which may differ
  // from the number of UTF-16 units.
  std::string name = toAnsi(threadUserName());
  if (!buffer || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size() + 1);
  return TRUE;
}

// The process's own pid is tested first, so a described process with the same number cannot stand
// in for it.
BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId) {
  Identity id = identity();
  if (!sessionId) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (processId == static_cast<DWORD>(getpid())) {
    *sessionId = id.session;
    return TRUE;
  }
  for (auto& p : id.processes) {
    if (p.pid == processId) {
      if (p.denied) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      *sessionId = p.session;
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Prefers an active console session, then takes one in whatever state; 0xFFFFFFFF says that there
// is none.
DWORD WTSGetActiveConsoleSessionId() {
  Identity id = identity();
  for (auto& s : id.sessions)
    if (s.station == u"Console" && s.state == WTSActive) return s.id;
  for (auto& s : id.sessions)
    if (s.station == u"Console") return s.id;
  return 0xFFFFFFFFu;
}

// Returns a single block with the array first and the station names behind it, so that one
// WTSFreeMemory releases everything. "Services" and "Console" add 9 + 8 characters, 34 bytes, to
// the two array entries.
BOOL WTSEnumerateSessionsW(HANDLE server, DWORD reserved, DWORD version, PWTS_SESSION_INFOW* sessionInfo,
                           DWORD* count) {
  if (server != WTS_CURRENT_SERVER_HANDLE || reserved != 0 || version != 1 || !sessionInfo || !count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Identity id = identity();
  size_t bytes = id.sessions.size() * sizeof(WTS_SESSION_INFOW);
  for (auto& s : id.sessions) bytes += (s.station.size() + 1) * sizeof(WCHAR);
  // At least one byte is asked for, so an empty list still succeeds with a block to free. The
  // zeroed memory also terminates the names copied below.
  auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, std::max<size_t>(bytes, 1)));
  if (!block) return FALSE;
  auto* info = reinterpret_cast<WTS_SESSION_INFOW*>(block);
  auto* strings = reinterpret_cast<WCHAR*>(block + id.sessions.size() * sizeof(WTS_SESSION_INFOW));
  for (size_t i = 0; i < id.sessions.size(); ++i) {
    info[i].SessionId = id.sessions[i].id;
    info[i].State = static_cast<WTS_CONNECTSTATE_CLASS>(id.sessions[i].state);
    info[i].pWinStationName = strings;
    std::copy(id.sessions[i].station.begin(), id.sessions[i].station.end(), strings);
    strings += id.sessions[i].station.size() + 1;
  }
  *sessionInfo = info;
  *count = static_cast<DWORD>(id.sessions.size());
  return TRUE;
}

BOOL WTSQuerySessionInformationW(HANDLE server, DWORD sessionId, WTS_INFO_CLASS infoClass, LPWSTR* buffer,
                                 DWORD* bytesReturned) {
  if (server != WTS_CURRENT_SERVER_HANDLE || !buffer || !bytesReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Identity id = identity();
  if (sessionId == WTS_CURRENT_SESSION) sessionId = id.session;
  const IdentitySession* session = findSession(id, sessionId);
  IdentitySession own;
  // The process's own session is answered even if the session list lacks it, with a temporary
  // entry built from the identity.
  if (!session && sessionId == id.session) {
    own.id = id.session;
    own.user = id.user;
    own.domain = id.domain;
    session = &own;
  }
  if (!session) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Numbers too are returned in an allocated block, cast to a string pointer; the caller reads it
  // as a DWORD and frees it like the texts.
  auto number = [&](DWORD value) -> BOOL {
    auto* block = static_cast<DWORD*>(LocalAlloc(LPTR, sizeof(DWORD)));
    if (!block) return FALSE;
    *block = value;
    *buffer = reinterpret_cast<LPWSTR>(block);
    *bytesReturned = sizeof(DWORD);
    return TRUE;
  };
  std::u16string value;
  switch (infoClass) {
    case WTSSessionId:
      return number(session->id);
    case WTSConnectState:
      return number(session->state);
    // This class is a USHORT, two bytes rather than four: 0 for the console and 2 for a remote
    // session.
    case WTSClientProtocolType: {
      auto* block = static_cast<USHORT*>(LocalAlloc(LPTR, sizeof(USHORT)));
      if (!block) return FALSE;
      *block = session->station == u"Console" ? 0 : 2;
      *buffer = reinterpret_cast<LPWSTR>(block);
      *bytesReturned = sizeof(USHORT);
      return TRUE;
    }
    case WTSUserName:
      value = session->user;
      break;
    case WTSDomainName:
      // Without a user no domain is reported, even where the session has one set.
      value = session->user.empty() ? u"" : session->domain;
      break;
    case WTSWinStationName:
      value = session->station;
      break;
    case WTSClientName:
      value = session->station == u"Console" ? u"" : id.computer;
      break;
    // Classes not handled above succeed with an empty text, reported as two bytes for its
    // terminator.
    default:
      break;
  }
  *buffer = allocText(value, bytesReturned);
  return *buffer ? TRUE : FALSE;
}

void WTSFreeMemory(PVOID memory) { LocalFree(memory); }

BOOL WTSQueryUserToken(ULONG sessionId, PHANDLE token) {
  Identity id = identity();
  if (!token) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The process's identity decides here, not the impersonated user: impersonating SYSTEM on a
  // thread does not open this call.
  if (!equalNoCase(id.user, u"SYSTEM")) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  const IdentitySession* session = findSession(id, sessionId);
  // A session nobody is logged on to, such as Services, has no token to hand out.
  if (!session || session->user.empty()) {
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
  }
  TokenData t;
  t.user = session->user;
  t.domain = session->domain;
  t.session = session->id;
  *token = newToken(t);
  return TRUE;
}

// The requested access is ignored. The token is primary and carries the user of the process the
// handle stands for, whatever the calling thread impersonates.
BOOL OpenProcessToken(HANDLE process, DWORD, PHANDLE token) {
  if (!token) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  IdentityProcess info;
  if (!processInfo(process, info)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  TokenData t;
  t.user = info.user;
  t.domain = info.domain;
  t.session = info.session;
  *token = newToken(t);
  return TRUE;
}

BOOL OpenThreadToken(HANDLE thread, DWORD, BOOL, PHANDLE token) {
  if (!token) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = nullptr;
  // Impersonation lives in thread-local storage, so just the calling thread's own can be read; a
  // handle to another thread is answered as if it had no token.
  if (thread != currentThreadHandle() && GetThreadId(thread) != GetCurrentThreadId()) {
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
  }
  if (!t_impersonation) {
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
  }
  *token = newToken(*t_impersonation);
  return TRUE;
}

// Answers from the data copied into the token. The fixed-size classes go through fixedAnswer,
// which reports ERROR_BAD_LENGTH for a short buffer, while the variable ones report
// ERROR_INSUFFICIENT_BUFFER.
BOOL GetTokenInformation(HANDLE handle, TOKEN_INFORMATION_CLASS infoClass, LPVOID information, DWORD length,
                         PDWORD returnLength) {
  auto token = findAs<TokenObject>(handle, Kind::Token);
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const TokenData& t = token->data;
  switch (infoClass) {
    case TokenUser:
    case TokenOwner: {
      std::vector<BYTE> sid = userSid(t.user);
      // The SID is placed right behind the structure in the same buffer. With 64-bit pointers,
      // TokenUser for an ordinary user needs 16 + 28 = 44 bytes.
      DWORD needed = static_cast<DWORD>((infoClass == TokenUser ? sizeof(TOKEN_USER) : sizeof(PSID)) + sid.size());
      if (returnLength) *returnLength = needed;
      if (!information || length < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      auto* out = static_cast<BYTE*>(information);
      size_t header = infoClass == TokenUser ? sizeof(TOKEN_USER) : sizeof(PSID);
      // Also zeroes the attributes that follow the pointer in TOKEN_USER.
      std::memset(out, 0, header);
      std::memcpy(out + header, sid.data(), sid.size());
      PSID sidPointer = out + header;
      // The pointer is the first member in both structures. It leads into the caller's own buffer,
      // so the SID must not be used through a copy once that buffer is gone.
      std::memcpy(out, &sidPointer, sizeof sidPointer);
      return TRUE;
    }
    case TokenType:
      return fixedAnswer<DWORD>(static_cast<DWORD>(t.type), information, length, returnLength);
    case TokenImpersonationLevel:
      // An impersonation level has meaning only for an impersonation token, so a primary one is
      // refused.
      if (t.type != TokenImpersonation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      return fixedAnswer<DWORD>(static_cast<DWORD>(t.level), information, length, returnLength);
    case TokenSessionId:
      return fixedAnswer<DWORD>(t.session, information, length, returnLength);
    case TokenElevation:
      // SYSTEM alone counts as elevated; members of Administrators are not told apart.
      return fixedAnswer<DWORD>(equalNoCase(t.user, u"SYSTEM") ? 1u : 0u, information, length, returnLength);
    case TokenHasRestrictions:
      return fixedAnswer<DWORD>(0u, information, length, returnLength);
    case TokenRestrictedSids:
    case TokenGroups: {
      // No groups are modelled: an empty list.
      DWORD needed = 8;
      if (returnLength) *returnLength = needed;
      if (!information || length < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      std::memset(information, 0, needed);
      return TRUE;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

// Makes an independent token with the same user, domain and session but the type and level asked
// for. This is how a primary token becomes one that SetThreadToken accepts.
BOOL DuplicateTokenEx(HANDLE existing, DWORD, LPSECURITY_ATTRIBUTES, SECURITY_IMPERSONATION_LEVEL level,
                      TOKEN_TYPE type, PHANDLE newTokenHandle) {
  auto token = findAs<TokenObject>(existing, Kind::Token);
  if (!token || !newTokenHandle) {
    SetLastError(token ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  TokenData t = token->data;
  t.type = type;
  t.level = level;
  *newTokenHandle = newToken(t);
  return TRUE;
}

BOOL DuplicateToken(HANDLE existing, SECURITY_IMPERSONATION_LEVEL level, PHANDLE newTokenHandle) {
  return DuplicateTokenEx(existing, 0, nullptr, level, TokenImpersonation, newTokenHandle);
}

// Takes primary and impersonation tokens alike. The thread keeps a copy, so the caller may close
// the handle at once.
BOOL ImpersonateLoggedOnUser(HANDLE handle) {
  auto token = findAs<TokenObject>(handle, Kind::Token);
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  TokenData t = token->data;
  t.type = TokenImpersonation;
  t_impersonation = t;
  return TRUE;
}

// The user stays the process's own, but the thread now has a token that OpenThreadToken can
// return. An earlier impersonation is replaced.
BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level) {
  TokenData t = processToken(identity());
  t.type = TokenImpersonation;
  t.level = level;
  t_impersonation = t;
  return TRUE;
}

BOOL SetThreadToken(PHANDLE thread, HANDLE token) {
  if (thread && *thread != currentThreadHandle() && GetThreadId(*thread) != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A null token ends the impersonation, as RevertToSelf does.
  if (!token) {
    t_impersonation.reset();
    return TRUE;
  }
  auto object = findAs<TokenObject>(token, Kind::Token);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Unlike ImpersonateLoggedOnUser, this call does not convert a primary token; the caller has to
  // duplicate it first.
  if (object->data.type != TokenImpersonation) {
    SetLastError(ERROR_BAD_TOKEN_TYPE);
    return FALSE;
  }
  t_impersonation = object->data;
  return TRUE;
}

BOOL RevertToSelf() {
  t_impersonation.reset();
  return TRUE;
}

BOOL LookupAccountNameW(LPCWSTR, LPCWSTR accountName, PSID sid, LPDWORD sidSize, LPWSTR domainName, LPDWORD domainSize,
                        PSID_NAME_USE use) {
  if (!accountName || !sidSize || !domainSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = accountName, domain;
  // Accepts "DOMAIN\name" as well as a bare name. Without a domain part, the first account of that
  // name matches in whatever domain.
  size_t slash = name.find(u'\\');
  if (slash != std::u16string::npos) {
    domain = name.substr(0, slash);
    name = name.substr(slash + 1);
  }
  Identity id = identity();
  for (auto& a : accounts(id)) {
    if (!equalNoCase(a.name, name) || (!domain.empty() && !equalNoCase(a.domain, domain))) continue;
    // Both buffers must fit before either is written. A null domain buffer never fits, so a size
    // query with null pointers lands in the branch below.
    bool fits = sid && *sidSize >= a.sid.size() && (domainName ? *domainSize >= a.domain.size() + 1 : false);
    if (!fits) {
      *sidSize = static_cast<DWORD>(a.sid.size());
      *domainSize = static_cast<DWORD>(a.domain.size() + 1);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    // Sizes reported on success leave out the domain's terminator, while those of a failed call
    // include it: BUILTIN gives 8 when asking and 7 once copied.
    std::memcpy(sid, a.sid.data(), a.sid.size());
    std::copy(a.domain.begin(), a.domain.end(), domainName);
    domainName[a.domain.size()] = 0;
    *sidSize = static_cast<DWORD>(a.sid.size());
    *domainSize = static_cast<DWORD>(a.domain.size());
    if (use) *use = a.use;
    return TRUE;
  }
  SetLastError(ERROR_NONE_MAPPED);
  return FALSE;
}

// The reverse of LookupAccountNameW, over the same list. A SID that userSid made for an unlisted
// user is not found here.
BOOL LookupAccountSidW(LPCWSTR, PSID sid, LPWSTR name, LPDWORD nameSize, LPWSTR domainName, LPDWORD domainSize,
                       PSID_NAME_USE use) {
  if (!IsValidSid(sid) || !nameSize || !domainSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Identity id = identity();
  DWORD length = GetLengthSid(sid);
  for (auto& a : accounts(id)) {
    // Lengths are compared first, so that memcmp does not read past the shorter SID. If two users
    // share a relative id, the first listed one is returned.
    if (a.sid.size() != length || std::memcmp(a.sid.data(), sid, length) != 0) continue;
    if (!name || !domainName || *nameSize < a.name.size() + 1 || *domainSize < a.domain.size() + 1) {
      *nameSize = static_cast<DWORD>(a.name.size() + 1);
      *domainSize = static_cast<DWORD>(a.domain.size() + 1);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::copy(a.name.begin(), a.name.end(), name);
    name[a.name.size()] = 0;
    std::copy(a.domain.begin(), a.domain.end(), domainName);
    domainName[a.domain.size()] = 0;
    *nameSize = static_cast<DWORD>(a.name.size());
    *domainSize = static_cast<DWORD>(a.domain.size());
    if (use) *use = a.use;
    return TRUE;
  }
  SetLastError(ERROR_NONE_MAPPED);
  return FALSE;
}

BOOL EnumProcesses(DWORD* processIds, DWORD bytes, DWORD* bytesReturned) {
  if (!processIds || !bytesReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Identity id = identity();
  std::vector<DWORD> ids;
  for (auto& p : id.processes) ids.push_back(p.pid);
  // The real process comes last, so it is the first to be lost when the array is too small.
  ids.push_back(static_cast<DWORD>(getpid()));
  // A short array is no error: 10 bytes take two pids and report 8. A caller notices a possible
  // cut by the array coming back full.
  size_t n = std::min<size_t>(ids.size(), bytes / sizeof(DWORD));
  std::copy(ids.begin(), ids.begin() + n, processIds);
  *bytesReturned = static_cast<DWORD>(n * sizeof(DWORD));
  return TRUE;
}

// The handle holds a copy of the process's data, so it keeps answering after the identity changes.
// Requested access is ignored except that a process marked denied cannot be opened.
HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  Identity id = identity();
  auto object = std::make_shared<ProcessObject>();
  if (processId == static_cast<DWORD>(getpid())) {
    object->process = selfProcess(id);
    return insertHandle(object);
  }
  for (auto& p : id.processes) {
    if (p.pid != processId) continue;
    if (p.denied) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    object->process = p;
    return insertHandle(object);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

DWORD GetProcessId(HANDLE process) {
  IdentityProcess info;
  if (!processInfo(process, info)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return info.pid;
}

// Processes are always reported as running, in line with ProcessObject, whose wait never succeeds.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  IdentityProcess info;
  if (!processInfo(process, info) || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = STILL_ACTIVE;
  return TRUE;
}

// Reports a single module, the program itself. The size needed is set even if the array is null or
// too small, and the call succeeds then too.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD bytesNeeded) {
  IdentityProcess info;
  if (!processInfo(process, info) || !bytesNeeded) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  HMODULE main = info.pid == static_cast<DWORD>(getpid()) ? GetModuleHandleW(nullptr)
                                                          : reinterpret_cast<HMODULE>(fakeModuleOf(info.pid));
  *bytesNeeded = sizeof(HMODULE);
  if (modules && bytes >= sizeof(HMODULE)) modules[0] = main;
  return TRUE;
}

DWORD GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR baseName, DWORD size) {
  IdentityProcess info;
  if (!processInfo(process, info)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::u16string name;
  if (info.pid == static_cast<DWORD>(getpid())) {
    std::u16string path(MAX_PATH * 4, u'\0');
    DWORD n = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return 0;
    path.resize(n);
    size_t slash = path.find_last_of(u'\\');
    name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  } else {
    // Null stands for the main module; otherwise the value must be the one EnumProcessModules gave
    // for this same process.
    if (module && reinterpret_cast<uintptr_t>(module) != fakeModuleOf(info.pid)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    name = info.name;
  }
  return copyTruncating(name, baseName, size);
}

// Described processes have no file, so they are reported as lying directly in the Windows
// directory; their module argument is not checked.
DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size) {
  IdentityProcess info;
  if (!processInfo(process, info)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (info.pid == static_cast<DWORD>(getpid())) return GetModuleFileNameW(module, fileName, size);
  WCHAR windows[MAX_PATH];
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  return copyTruncating(std::u16string(windows, n) + u"\\" + info.name, fileName, size);
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD, LPWSTR exeName, PDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string path(32768, u'\0');
  DWORD n = GetModuleFileNameExW(process, nullptr, &path[0], static_cast<DWORD>(path.size()));
  if (n == 0) return FALSE;
  path.resize(n);
  // A buffer that is too small fails here, unlike in GetModuleFileNameExW, which cuts the path.
  return copySized(path, exeName, size, false, ERROR_INSUFFICIENT_BUFFER) ? TRUE : FALSE;
}

BOOL IsWow64Process(HANDLE process, PBOOL wow64Process) {
  IdentityProcess info;
  if (!wow64Process || !processInfo(process, info)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *wow64Process = FALSE;
  return TRUE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  // Just the two exact structure sizes are accepted, and the size also tells which of them the
  // caller passed.
  if (!info ||
      (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  fillVersion(identity(), info, info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW));
  return TRUE;
}

// Packs major into the low byte, minor into the next and the build into the upper half. Version
// 10.0 build 19045 gives 0x4A65000A. The build is held to 15 bits so that the top bit stays clear,
// as on NT systems.
DWORD GetVersion() {
  Identity id = identity();
  return (id.version.major & 0xFF) | ((id.version.minor & 0xFF) << 8) | ((id.version.build & 0x7FFF) << 16);
}

// Accepts larger sizes too, unlike GetVersionExW, and reports failure by its status without
// setting the last error.
NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) return STATUS_INVALID_PARAMETER;
  fillVersion(identity(), info, info->dwOSVersionInfoSize >= sizeof(OSVERSIONINFOEXW));
  return STATUS_SUCCESS;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->u.s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  unsigned count = std::thread::hardware_concurrency();
  // The library returns 0 when it cannot tell the number; callers may divide work by it, so at
  // least one is reported.
  info->dwNumberOfProcessors = count ? count : 1;
  // Shifting a 64-bit value by 64 is undefined, so 64 processors or more get the full mask; 8
  // processors give 0xFF.
  info->dwActiveProcessorMask = info->dwNumberOfProcessors >= 64 ? ~0ull : ((1ull << info->dwNumberOfProcessors) - 1);
  info->dwProcessorType = PROCESSOR_AMD_X8664;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) { GetSystemInfo(info); }

}  // extern "C"
