/*
 * Checks SIDs, access-control lists and security descriptors byte for byte against the layout
 * Windows defines. makeAce assembles entries by hand; the tests append them with AddAce, wrap the
 * list in a descriptor and compare the result with expected bytes, then build an entry by
 * AddAccessAllowedAceEx and match it against a parsed SDDL string. An absolute descriptor only
 * points at its list, so the block under the list has to outlive it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "windows.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes bytesOf(const void* p, size_t n) { return Bytes(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n); }

// One entry as the descriptor builder makes it: header, mask, then the SID.
Bytes makeAce(BYTE type, BYTE flags, DWORD mask, PSID sid) {
  // The size field counts the whole entry, 8 bytes before the SID and the SID itself: 8 + 12 = 20
  // for kEveryone, 8 + 16 = 24 for kAdministrators.
  DWORD length = GetLengthSid(sid);
  Bytes ace(8 + length);
  ace[0] = type;
  ace[1] = flags;
  WORD size = static_cast<WORD>(ace.size());
  std::memcpy(&ace[2], &size, 2);
  std::memcpy(&ace[4], &mask, 4);
  EXPECT_TRUE(CopySid(length, &ace[8], sid));
  return ace;
}

const Bytes kEveryone = {0x01, 0x01, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0};
// The sub-authorities are stored low byte first: 0x20 is 32, and 0x20, 0x02 is 544, as in the
// S-1-5-32-544 parsed below.
const Bytes kAdministrators = {0x01, 0x02, 0, 0, 0, 0, 0, 0x05, 0x20, 0, 0, 0, 0x20, 0x02, 0, 0};

}  // namespace

TEST(Security, WellKnownSidsHaveTheWindowsBytes) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY, nt = SECURITY_NT_AUTHORITY;
  PSID everyone = nullptr, admins = nullptr, system = nullptr;
  // The count of 1 says how many of the eight sub-authority arguments are used; the rest are
  // filler.
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                       &admins));
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
  EXPECT_EQ(bytesOf(everyone, GetLengthSid(everyone)), kEveryone);
  EXPECT_EQ(bytesOf(admins, GetLengthSid(admins)), kAdministrators);
  LPWSTR text = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(system, &text));
  EXPECT_EQ(std::u16string(text), u"S-1-5-18");
  // The converted string and the parsed SID are released by LocalFree, the SIDs of
  // AllocateAndInitializeSid by FreeSid.
  LocalFree(text);
  PSID parsed = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(u"S-1-5-32-544", &parsed));
  EXPECT_TRUE(EqualSid(parsed, admins));
  LocalFree(parsed);
  // Half of the 16 bytes this SID needs, so the copy must be refused.
  BYTE small[8];
  EXPECT_FALSE(CopySid(sizeof small, small, admins));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  FreeSid(everyone);
  FreeSid(admins);
  FreeSid(system);
}

TEST(Security, DescriptorWithDeniedEntriesFirstMatchesHandComputedBytes) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY, nt = SECURITY_NT_AUTHORITY;
  PSID everyone = nullptr, admins = nullptr;
  AllocateAndInitializeSid(&world, 1, 0, 0, 0, 0, 0, 0, 0, 0, &everyone);
  AllocateAndInitializeSid(&nt, 2, 32, 544, 0, 0, 0, 0, 0, 0, &admins);
  Bytes allow = makeAce(ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, GENERIC_ALL, everyone);
  Bytes deny = makeAce(ACCESS_DENIED_ACE_TYPE, 3, 0x00010000u /* DELETE */, admins);
  // An 8-byte ACL header, 20 for the allowed entry and 24 for the denied one make 52, leaving no
  // byte to spare; the refusal of a third entry depends on that.
  DWORD size = static_cast<DWORD>(8 + allow.size() + deny.size());
  std::vector<BYTE> block(size);
  auto* acl = reinterpret_cast<PACL>(block.data());
  ASSERT_TRUE(InitializeAcl(acl, size, ACL_REVISION));
  // MAXDWORD appends, so the order of these two calls is the order in the list: denied first.
  ASSERT_TRUE(AddAce(acl, ACL_REVISION, MAXDWORD, deny.data(), static_cast<DWORD>(deny.size())));
  ASSERT_TRUE(AddAce(acl, ACL_REVISION, MAXDWORD, allow.data(), static_cast<DWORD>(allow.size())));
  Bytes expected = {0x02, 0x00, 0x34, 0x00, 0x02, 0x00, 0x00, 0x00,   // ACL: revision 2, size 52, 2 entries
                    0x01, 0x03, 0x18, 0x00, 0x00, 0x00, 0x01, 0x00};  // denied, flags 3, size 24, DELETE
  expected.insert(expected.end(), kAdministrators.begin(), kAdministrators.end());
  Bytes allowed = {0x00, 0x03, 0x14, 0x00, 0x00, 0x00, 0x00, 0x10};  // allowed, flags 3, size 20, GENERIC_ALL
  expected.insert(expected.end(), allowed.begin(), allowed.end());
  expected.insert(expected.end(), kEveryone.begin(), kEveryone.end());
  EXPECT_EQ(block, expected);
  // No room for a third entry.
  EXPECT_FALSE(AddAce(acl, ACL_REVISION, MAXDWORD, allow.data(), static_cast<DWORD>(allow.size())));

  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE));
  EXPECT_TRUE(IsValidSecurityDescriptor(&sd));
  Bytes header = bytesOf(&sd, 4);
  EXPECT_EQ(header, (Bytes{0x01, 0x00, 0x04, 0x00}));  // revision 1, SE_DACL_PRESENT
  BOOL present = FALSE, defaulted = TRUE;
  PACL got = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(&sd, &present, &got, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_FALSE(defaulted);
  EXPECT_EQ(got, acl);

  // The self-relative form: 20-byte header, then the DACL.
  DWORD length = 0;
  // Asking with no buffer fails but yields the length, here 20 + 52 = 72.
  EXPECT_FALSE(MakeSelfRelativeSD(&sd, nullptr, &length));
  EXPECT_EQ(length, 20u + size);
  std::vector<BYTE> relative(length);
  ASSERT_TRUE(MakeSelfRelativeSD(&sd, relative.data(), &length));
  // The 0x80 in the control word marks the self-relative form, and 0x14 is the offset 20 at which
  // the DACL starts; owner, group and SACL are absent and stay 0.
  Bytes relativeHeader = {0x01, 0x00, 0x04, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x14, 0, 0, 0};
  EXPECT_EQ(Bytes(relative.begin(), relative.begin() + 20), relativeHeader);
  EXPECT_EQ(Bytes(relative.begin() + 20, relative.end()), expected);
  FreeSid(everyone);
  FreeSid(admins);
}

TEST(Security, AclChecksAndSddl) {
  BYTE block[64];
  EXPECT_FALSE(InitializeAcl(reinterpret_cast<PACL>(block), 4, ACL_REVISION));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(InitializeAcl(reinterpret_cast<PACL>(block), sizeof block, 7));
  SECURITY_DESCRIPTOR sd;
  EXPECT_FALSE(InitializeSecurityDescriptor(&sd, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));

  // AddAccessAllowedAceEx builds the same entry.
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, 0, 0, 0, 0, 0, 0, 0, 0, &everyone);
  auto* acl = reinterpret_cast<PACL>(block);
  // 28 bytes fit the header and one entry of 20 exactly, so the copy holds no unused tail and can
  // be compared whole with the parsed list.
  ASSERT_TRUE(InitializeAcl(acl, 28, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, 3, GENERIC_ALL, everyone));
  Bytes fromCall(block, block + 28);

  PSECURITY_DESCRIPTOR parsed = nullptr;
  ULONG size = 0;
  // The string spells out the same entry: allow, object and container inherit (flags 3), generic
  // all, everyone.
  ASSERT_TRUE(
      ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;OICI;GA;;;WD)", SDDL_REVISION_1, &parsed, &size));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(parsed, &present, &dacl, &defaulted));
  ASSERT_TRUE(present);
  EXPECT_EQ(bytesOf(dacl, dacl->AclSize), fromCall);
  EXPECT_EQ(size, 20u + 28u);
  LocalFree(parsed);
  FreeSid(everyone);
}
