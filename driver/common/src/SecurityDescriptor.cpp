/*
 * Builds security descriptors from lists of access entries and uses one that admits everyone for
 * the named mutexes that guard file operations. BuildSecurityDescriptor() turns each entry into a
 * SID and an ACE, gathers the ACEs in an ACL and hands over a descriptor that
 * FreeSecurityDescriptor() must release. CreateFileMutex() attaches the shared descriptor to a
 * mutex, and FileMutexLock waits for that mutex and releases it on destruction. The last error of
 * CreateMutexW tells whether the mutex already existed, so code running in between has to preserve
 * it.
 */
#include "SecurityDescriptor.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "KeptFileMutexes.h"
#include "StringUtil.h"

namespace {

struct SidHolder {
  PSID sid = nullptr;
  bool wellKnown = false;  // FreeSid, else our own heap block
};

// Owns everything allocated during a build, so a throw at any step frees it. On success the
// descriptor and ACL are taken out first; SIDs and single ACEs are freed regardless, because
// AddAce has copied them into the ACL.
struct BuildState {
  std::vector<SidHolder> sids;
  std::vector<void*> aces;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;

  ~BuildState() {
    for (auto& s : sids) {
      if (!s.sid) continue;
      if (s.wellKnown)
        FreeSid(s.sid);
      else
        std::free(s.sid);
    }
    for (void* ace : aces) std::free(ace);
    std::free(acl);
    std::free(descriptor);
  }
};

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

// Returns a null sid on failure, having freed a partly made one. The caller owns the result and
// must free it according to wellKnown.
SidHolder obtainSid(const AceEntry& entry) {
  SidHolder holder;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  SID_IDENTIFIER_AUTHORITY creator = SECURITY_CREATOR_SID_AUTHORITY;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  BOOL ok = FALSE;
  switch (entry.kind) {
    case kAceAdministrators:
      ok = AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                    &holder.sid);
      holder.wellKnown = true;
      break;
    case kAceLocalSystem:
      ok = AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &holder.sid);
      holder.wellKnown = true;
      break;
    case kAceCreatorOwner:
      ok = AllocateAndInitializeSid(&creator, 1, SECURITY_CREATOR_OWNER_RID, 0, 0, 0, 0, 0, 0, 0, &holder.sid);
      holder.wellKnown = true;
      break;
    case kAceEveryone:
      ok = AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &holder.sid);
      holder.wellKnown = true;
      break;
    case kAceNamedAccount: {
      DWORD sidSize = 0;
      WCHAR domain[260] = {};
      DWORD domainSize = 260;
      SID_NAME_USE use;
      // The first lookup just asks for the SID's size; zero means the account was not found. It
      // also overwrites domainSize, which is therefore reset before the second lookup.
      LookupAccountNameW(nullptr, entry.accountName.c_str(), nullptr, &sidSize, domain, &domainSize, &use);
      if (sidSize == 0) break;
      holder.sid = std::calloc(1, sidSize);
      if (!holder.sid) break;
      domainSize = 260;
      ok = LookupAccountNameW(nullptr, entry.accountName.c_str(), holder.sid, &sidSize, domain, &domainSize, &use);
      break;
    }
    default:
      break;
  }
  if (!ok && holder.sid) {
    if (holder.wellKnown)
      FreeSid(holder.sid);
    else
      std::free(holder.sid);
    holder.sid = nullptr;
  }
  return holder;
}

// In milliseconds, so 30 seconds at start. Atomic, since one thread may set it while others read
// it.
std::atomic<uint32_t> g_waitLimit{30000};

}  // namespace

// Returns null if any entry fails, rather than a descriptor that lacks it. An empty list gives an
// ACL without entries, which Windows reads as access for nobody.
PSECURITY_DESCRIPTOR BuildSecurityDescriptor(const std::vector<AceEntry>& entries) {
  try {
    BuildState state;
    std::vector<void*> denying, allowing;
    size_t total = 0;
    for (const auto& entry : entries) {
      SidHolder holder = obtainSid(entry);
      if (!holder.sid) fail("Cannnot allocate PSID");
      state.sids.push_back(holder);

      const DWORD sidLength = GetLengthSid(holder.sid);
      // The ACE header and the mask take 4 bytes each, and the SID begins at SidStart right after
      // them. The SID of everyone has 12 bytes, so its ACE has 20.
      const size_t aceSize = 8 + sidLength;
      auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(std::calloc(1, aceSize));
      if (!ace) fail("Cannot allocate ace.");
      state.aces.push_back(ace);
      ace->Header.AceType = entry.allow ? ACCESS_ALLOWED_ACE_TYPE : ACCESS_DENIED_ACE_TYPE;
      ace->Header.AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
      ace->Header.AceSize = static_cast<WORD>(aceSize);
      ace->Mask = entry.accessMask;
      if (!CopySid(sidLength, &ace->SidStart, holder.sid)) fail("CopySid() is failed.");
      (entry.allow ? allowing : denying).push_back(ace);
      total += aceSize;
    }
    const size_t aclSize = total + 8;
    // The ACL adds a header of 8 bytes, so one ACE of 20 makes 28. The header stores the size in
    // 16 bits, hence the limit.
    if (aclSize >= 65536) fail("Cannot allocate acl.");
    state.acl = static_cast<PACL>(std::calloc(1, aclSize));
    if (!state.acl) fail("Cannot allocate acl.");
    if (!InitializeAcl(state.acl, static_cast<DWORD>(aclSize), ACL_REVISION)) fail("InitializeAcl() is failed.");
    // Windows checks ACEs in order and stops once the request is decided, so denials go before
    // grants whatever the order in entries. MAXDWORD appends at the end.
    for (auto* group : {&denying, &allowing})
      for (void* ace : *group)
        if (!AddAce(state.acl, ACL_REVISION, MAXDWORD, ace, static_cast<ACE_HEADER*>(ace)->AceSize))
          fail("AddAce() is failed.");

    state.descriptor = std::calloc(1, SECURITY_DESCRIPTOR_MIN_LENGTH);
    if (!state.descriptor) fail("Cannot allocate security_desc.");
    if (!InitializeSecurityDescriptor(state.descriptor, SECURITY_DESCRIPTOR_REVISION))
      fail("InitializeSecurityDescriptor() is failed.");
    if (!SetSecurityDescriptorDacl(state.descriptor, TRUE, state.acl, FALSE))
      fail("SetSecurityDescriptorDacl() is failed.");

    PSECURITY_DESCRIPTOR result = state.descriptor;
    // The descriptor merely points to the ACL, so both pointers are cleared together; otherwise
    // ~BuildState() would free what the caller receives.
    state.descriptor = nullptr;
    state.acl = nullptr;  // now owned by the descriptor
    return result;
  } catch (...) {
    return nullptr;
  }
}

// Meant for results of BuildSecurityDescriptor(), whose blocks come from calloc. The ACL is found
// through the descriptor and so has to be freed before it.
void FreeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor) {
  if (!descriptor) return;
  const DWORD lastError = GetLastError();
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  if (GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) && present && !defaulted) std::free(acl);
  std::free(descriptor);
  SetLastError(lastError);
}

namespace {

PSECURITY_DESCRIPTOR BuildFileMutexDescriptor() {
  return BuildSecurityDescriptor({{kAceEveryone, true, GENERIC_ALL, {}}});
}

// The file mutexes' descriptor (everyone, all access) is the same for every
// file operation: it is built at the first and only read after, and freed
// with the module's statics (when the module unloads, or the process ends).
// Both words are trivially destroyed, so a file operation that a later
// static destructor runs still reads them, and builds a descriptor for
// itself.
std::atomic<PSECURITY_DESCRIPTOR> g_fileMutexDescriptor{nullptr};
std::atomic<bool> g_fileMutexDescriptorFreed{false};

struct FileMutexDescriptorRelease {
  ~FileMutexDescriptorRelease() {
    // The flag is set before the pointer is taken, so a later call returns null instead of
    // building a shared descriptor that nothing would free.
    g_fileMutexDescriptorFreed.store(true);
    FreeSecurityDescriptor(g_fileMutexDescriptor.exchange(nullptr));
  }
};
const FileMutexDescriptorRelease g_fileMutexDescriptorRelease;

// The shared descriptor; null once it is freed (or when it cannot be made).
PSECURITY_DESCRIPTOR SharedFileMutexDescriptor() {
  if (g_fileMutexDescriptorFreed.load()) return nullptr;
  PSECURITY_DESCRIPTOR descriptor = g_fileMutexDescriptor.load();
  if (descriptor) return descriptor;
  PSECURITY_DESCRIPTOR built = BuildFileMutexDescriptor();
  if (!built) return nullptr;
  // When the exchange fails it loads the other thread's pointer into descriptor, and that one is
  // returned.
  if (g_fileMutexDescriptor.compare_exchange_strong(descriptor, built)) return built;
  FreeSecurityDescriptor(built);  // another thread's came first
  return descriptor;
}

}  // namespace

// Creates the mutex or opens the existing one of that name, without taking ownership; the caller
// waits for it and closes the handle. If even the private descriptor cannot be built, the null
// pointer makes Windows apply its default security.
HANDLE CreateFileMutex(const std::u16string& name) {
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  attributes.lpSecurityDescriptor = SharedFileMutexDescriptor();
  if (attributes.lpSecurityDescriptor) return CreateMutexW(&attributes, FALSE, name.c_str());
  PSECURITY_DESCRIPTOR own = BuildFileMutexDescriptor();
  attributes.lpSecurityDescriptor = own;
  HANDLE mutex = CreateMutexW(&attributes, FALSE, name.c_str());
  FreeSecurityDescriptor(own);  // keeps the last error of CreateMutexW
  return mutex;
}

// Windows reserves the backslash in kernel object names for namespace prefixes, so a path cannot
// serve as it is.
std::u16string FileMutexName(const std::u16string& path) { return BackslashToSlash(path); }

uint32_t FileMutexWaitLimit() { return g_waitLimit.load(); }
void SetFileMutexWaitLimit(uint32_t milliseconds) { g_waitLimit.store(milliseconds); }

// Callers must check held(): an empty path, a failed creation and a wait that runs out all leave
// it false without throwing.
FileMutexLock::FileMutexLock(const std::u16string& path, uint32_t waitLimit) {
  if (path.empty()) return;  // no mutex for no path: the operation fails
  try {
    mutex_ = CreateFileMutex(FileMutexName(path));
  } catch (...) {
    mutex_ = nullptr;
  }
  if (!mutex_) return;
  // Read at once, before the wait can change the last error. The handle kept by the next call
  // makes a later lock on a still kept path see the mutex as existing.
  createdFirst_ = GetLastError() != ERROR_ALREADY_EXISTS;
  KeepFileMutexOpen(FileMutexName(path));
  const DWORD wait = WaitForSingleObject(mutex_, waitLimit);
  // An abandoned mutex belonged to a thread that ended without releasing it. Ownership passes to
  // this thread all the same, so it counts as held and must be released.
  held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

FileMutexLock::~FileMutexLock() {
  if (!mutex_) return;
  // Windows lets just the owning thread release a mutex, so the lock has to be destroyed on the
  // thread that made it.
  if (held_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}
