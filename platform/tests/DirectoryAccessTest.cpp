/*
 * Creates folders through CreateDirectoryW with different access lists and checks the permission
 * bits that stat then reports. A Descriptor builds the list for one row of the case table, and
 * modeOf reads the result back from the native path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

// A descriptor whose DACL grants the given rights to Everyone (none: owner-only).
struct Descriptor {
  std::vector<BYTE> acl = std::vector<BYTE>(256);
  SECURITY_DESCRIPTOR sd{};
  // sa points to sd, and sd later to the buffer of acl, so a Descriptor must not be copied or
  // moved before use.
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), &sd, FALSE};
  explicit Descriptor(DWORD everyoneRights) {
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    InitializeAcl(reinterpret_cast<PACL>(acl.data()), static_cast<DWORD>(acl.size()), ACL_REVISION);
    if (everyoneRights) {
      SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
      PSID everyone = nullptr;
      AllocateAndInitializeSid(&world, 1, 0, 0, 0, 0, 0, 0, 0, 0, &everyone);
      AddAccessAllowedAce(reinterpret_cast<PACL>(acl.data()), ACL_REVISION, everyoneRights, everyone);
      FreeSid(everyone);
    }
    // A list that is present but empty grants nobody anything, while a null one would let everyone
    // in.
    SetSecurityDescriptorDacl(&sd, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE);
  }
};

mode_t modeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  // The mask keeps the sticky bit, which alone tells 01777 from 0777.
  return st.st_mode & 07777;
}

}  // namespace

TEST(DirectoryAccess, AccessListsBecomeFolderModes) {
  std::string base = tesnav::testing::tempFolder("dirs");
  struct Case {
    const char* name;
    DWORD everyone;
    mode_t mode;
  } cases[] = {
      {"owner-only", 0, 0700},
      {"everyone-reads", GENERIC_READ, 0755},
      {"everyone-adds-folders", GENERIC_READ | 0x4u, 0755},
      {"everyone-adds-files", GENERIC_READ | 0x2u, 01777},
      {"everyone-all", GENERIC_ALL, 0777},
  };
  for (const auto& c : cases) {
    Descriptor d(c.everyone);
    std::string path = base + "/" + c.name;
    ASSERT_TRUE(CreateDirectoryW(tesnav::windowsPath(path).c_str(), &d.sa)) << c.name;
    EXPECT_EQ(modeOf(path), c.mode) << c.name;
  }
  ASSERT_TRUE(CreateDirectoryW(tesnav::windowsPath(base + "/plain").c_str(), nullptr));
  // With no descriptor given, the bits for group and others are left unchecked.
  EXPECT_EQ(modeOf(base + "/plain") & 0700, 0700u);
}
