/*
 * Checks the access lists built for shared objects and the named mutexes that guard files between
 * processes. The descriptor tests compare raw ACL bytes, because entry order and flags decide who
 * gets access. The mutex tests take locks by path in this process and in a forked child, and then
 * count how many mutexes stay open after their locks have ended.
 */
#include "SecurityDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KeptFileMutexes.h"
#include "ProcessHelper.h"
#include "StringUtil.h"

namespace {

// Returns the raw DACL, or nothing when it is absent, null or marked as defaulted. The length
// comes from bytes 2 and 3 of the ACL header, low byte first: 28, 0 gives 28.
std::vector<uint8_t> aclBytes(PSECURITY_DESCRIPTOR descriptor) {
  BOOL present = FALSE, defaulted = TRUE;
  PACL acl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present || defaulted || !acl) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(acl);
  const size_t size = bytes[2] | (bytes[3] << 8);
  return std::vector<uint8_t>(bytes, bytes + size);
}

TEST(SecurityDescriptor, EveryoneRuleBytes) {
  PSECURITY_DESCRIPTOR descriptor = BuildSecurityDescriptor({{kAceEveryone, true, GENERIC_ALL, {}}});
  ASSERT_NE(descriptor, nullptr);
  const std::vector<uint8_t> expected = {
      2, 0, 28, 0,    1, 0, 0, 0,              // ACL: revision 2, size 28, one entry
      0, 3, 20, 0,                             // allowed, inherit to objects and containers, size 20
      0, 0, 0,  0x10,                          // GENERIC_ALL
      1, 1, 0,  0,    0, 0, 0, 1, 0, 0, 0, 0,  // S-1-1-0
  };
  EXPECT_EQ(aclBytes(descriptor), expected);
  FreeSecurityDescriptor(descriptor);
  FreeSecurityDescriptor(nullptr);
}

TEST(SecurityDescriptor, DenyingEntriesComeFirst) {
  PSECURITY_DESCRIPTOR descriptor = BuildSecurityDescriptor({
      {kAceAdministrators, true, GENERIC_ALL, {}},
      {kAceLocalSystem, false, 0x1, {}},
      {kAceCreatorOwner, true, 0x2, {}},
  });
  ASSERT_NE(descriptor, nullptr);
  const std::vector<uint8_t> acl = aclBytes(descriptor);
  // 8 + (8 + 16) + (8 + 12) + (8 + 12)
  ASSERT_EQ(acl.size(), 72u);
  EXPECT_EQ(acl[4], 3);  // three entries
  EXPECT_EQ(acl[8], 1);  // the denying entry first: S-1-5-18
  // The entry starts at 8 and its SID at 16, after 8 bytes of header and mask. SID byte 7 is the
  // end of the authority (5), and byte 8 starts the sub-authority (18). This entry is 20 bytes
  // long, so the next one starts at 28.
  EXPECT_EQ(acl[8 + 8 + 7], 5);
  EXPECT_EQ(acl[8 + 8 + 8], 18);
  EXPECT_EQ(acl[28], 0);  // then Administrators S-1-5-32-544
  EXPECT_EQ(acl[28 + 8 + 1], 2);
  FreeSecurityDescriptor(descriptor);
}

TEST(SecurityDescriptor, UnknownAccountOrKindFails) {
  // One entry that cannot be resolved fails the whole descriptor; no shorter list is built from
  // the rest.
  EXPECT_EQ(BuildSecurityDescriptor({{kAceNamedAccount, true, GENERIC_ALL, u"nobody-here-xyz"}}), nullptr);
  EXPECT_EQ(BuildSecurityDescriptor({{7, true, GENERIC_ALL, {}}}), nullptr);
}

TEST(FileMutex, SecondCreateSeesAlreadyExists) {
  HANDLE first = CreateFileMutex(u"C:/data/a.json");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Creating a mutex that exists still gives a valid handle; the last error alone tells the two
  // cases apart, so it is read before another call can change it.
  HANDLE second = CreateFileMutex(FileMutexName(u"C:\\data\\a.json"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(second);
  CloseHandle(first);
}

TEST(FileMutex, ContendedByTwoProcessesReenteredAndGivenUp) {
  const std::u16string path = u"C:\\data\\shared.json";
  // The holder has to be another process, since a mutex lets its owning thread in again. Ready is
  // sent while both locks are held, so started() means that the mutex is taken.
  ChildProcess holder([&](ChildProcess& self) {
    FileMutexLock lock(path);
    FileMutexLock again(path);  // re-entered by its owner
    if (lock.held() && again.held()) self.ready();
    self.waitForParent();
  });
  ASSERT_TRUE(holder.started());
  {
    FileMutexLock waiter(u"C:/data/shared.json", 200);  // the other separator form meets it
    EXPECT_TRUE(waiter.opened());
    EXPECT_FALSE(waiter.createdFirst());
    EXPECT_FALSE(waiter.held());  // gave up after 200 ms
  }
  {
    FileMutexLock other(u"data\\shared.json", 200);  // a relative form is another mutex
    EXPECT_TRUE(other.held());
  }
  holder.release();
  // The child gives up its locks when its body returns, some time after release(), hence the long
  // wait.
  FileMutexLock after(path, 5000);
  EXPECT_TRUE(after.held());
  FileMutexLock none(u"", 10);
  EXPECT_FALSE(none.opened());
}

TEST(FileMutex, ThePathsUsedLastStayOpenUpToTheKeptNumber) {
  // Probes by creating the mutex and closes its own handle again, so that the probe itself does
  // not keep the mutex alive.
  auto existsAlready = [](const std::u16string& name) {
    HANDLE mutex = CreateFileMutex(name);
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(mutex);
    return existed;
  };
  { FileMutexLock lock(u"C:\\data\\kept.json"); }
  EXPECT_TRUE(existsAlready(u"C:/data/kept.json")) << "kept open after its operation";
  {
    FileMutexLock again(u"C:\\data\\kept.json", 0);
    EXPECT_TRUE(again.held()) << "kept, not owned";
  }
  // Adds one path fewer than the kept number, which fills the set together with kept.json: with 4
  // kept, these are 0, 1 and 2. The next new path then pushes out kept.json.
  for (size_t i = 0; i + 1 < kKeptFileMutexes; ++i) FileMutexLock other(u"C:\\data\\" + Utf8ToWide(std::to_string(i)));
  EXPECT_TRUE(existsAlready(u"C:/data/kept.json"));
  { FileMutexLock last(u"C:\\data\\one more"); }
  EXPECT_FALSE(existsAlready(u"C:/data/kept.json")) << "the least recently used one is given up";
  EXPECT_TRUE(existsAlready(u"C:/data/one more"));
}

}  // namespace
