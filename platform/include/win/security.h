// Security identifiers, access lists, security descriptors and access rights,
// laid out byte for byte as on 64-bit Windows.
#pragma once
#include "win/base.h"
#include "win/error.h"

// Declares the binary building blocks of access control and the calls that fill and read them.
// SIDs name accounts, ACEs pair an access mask with a SID, an ACL packs ACEs behind a header, and
// a security descriptor ties an owner, a group and the lists together. The usual path runs in that
// order: make a SID, initialise an ACL, add ACEs, attach the ACL to an absolute descriptor, then
// optionally flatten it with MakeSelfRelativeSD. SIDs, ACLs and ACEs have variable length, so
// sizeof gives just the fixed part and the lengths stored inside them govern.
typedef UCHAR* PUCHAR;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK* PACCESS_MASK;
// Must stay the same underlying type as REGSAM in win/registry.h, because win/spool.h includes
// both headers.
typedef ACCESS_MASK REGSAM;

#ifndef DELETE
#define DELETE 0x00010000u
#endif
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000u
#endif
#ifndef WRITE_DAC
#define WRITE_DAC 0x00040000u
#endif
#ifndef WRITE_OWNER
#define WRITE_OWNER 0x00080000u
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif
#ifndef STANDARD_RIGHTS_REQUIRED
// DELETE, READ_CONTROL, WRITE_DAC and WRITE_OWNER together: 0x10000 + 0x20000 + 0x40000 + 0x80000.
// SYNCHRONIZE is left out; STANDARD_RIGHTS_ALL, 0x1F0000, adds it.
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#endif
#ifndef STANDARD_RIGHTS_READ
#define STANDARD_RIGHTS_READ READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_WRITE
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_EXECUTE
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_ALL
#define STANDARD_RIGHTS_ALL 0x001F0000u
#endif
#ifndef SPECIFIC_RIGHTS_ALL
#define SPECIFIC_RIGHTS_ALL 0x0000FFFFu
#endif
#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000u
#endif
#ifndef GENERIC_READ
// The generic rights sit in the top four bits and stand for object-specific rights, so a mask
// holding one has to be mapped before it is compared bit by bit with specific rights.
#define GENERIC_READ 0x80000000u
#endif
#ifndef GENERIC_WRITE
#define GENERIC_WRITE 0x40000000u
#endif
#ifndef GENERIC_EXECUTE
#define GENERIC_EXECUTE 0x20000000u
#endif
#ifndef GENERIC_ALL
#define GENERIC_ALL 0x10000000u
#endif
#ifndef MAXDWORD
#define MAXDWORD 0xFFFFFFFFu
#endif
#ifndef ANYSIZE_ARRAY
#define ANYSIZE_ARRAY 1
#endif

#ifndef ERROR_UNKNOWN_REVISION
#define ERROR_UNKNOWN_REVISION 1305L
#endif
#ifndef ERROR_INVALID_SID
#define ERROR_INVALID_SID 1337L
#endif
#ifndef ERROR_INVALID_ACL
#define ERROR_INVALID_ACL 1336L
#endif
#ifndef ERROR_INVALID_SECURITY_DESCR
#define ERROR_INVALID_SECURITY_DESCR 1338L
#endif
#ifndef ERROR_ALLOTTED_SPACE_EXCEEDED
#define ERROR_ALLOTTED_SPACE_EXCEEDED 1344L
#endif

// --- Security identifiers ----------------------------------------------------
typedef struct _SID_IDENTIFIER_AUTHORITY {
  // A 48-bit number with the most significant byte first, so { 0, 0, 0, 0, 0, 5 } is authority 5,
  // the "5" in "S-1-5-18".
  BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;

// A variable-length record: 8 bytes of header, then SubAuthorityCount DWORDs. sizeof(SID) covers
// one sub-authority, so S-1-5-32-544 with two takes 8 + 2 * 4 = 16 bytes. Copy by GetLengthSid,
// since assigning the struct drops what follows the first sub-authority.
typedef struct _SID {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
  DWORD SubAuthority[ANYSIZE_ARRAY];
} SID, *PISID;
// Untyped, so the compiler accepts a pointer to anything here; IsValidSid is the run-time check.
typedef PVOID PSID;

#define SID_REVISION 1
#define SID_MAX_SUB_AUTHORITIES 15
// 8 + 15 * 4 = 68 bytes, enough for a SID with the maximum number of sub-authorities.
#define SECURITY_MAX_SID_SIZE (8 + SID_MAX_SUB_AUTHORITIES * 4)

// The outer braces initialise the struct and the inner ones its Value array, so these macros work
// as initialisers of a variable and not as expressions.
#define SECURITY_NULL_SID_AUTHORITY \
  {                                 \
    { 0, 0, 0, 0, 0, 0 }            \
  }
#define SECURITY_WORLD_SID_AUTHORITY \
  {                                  \
    { 0, 0, 0, 0, 0, 1 }             \
  }
#define SECURITY_LOCAL_SID_AUTHORITY \
  {                                  \
    { 0, 0, 0, 0, 0, 2 }             \
  }
#define SECURITY_CREATOR_SID_AUTHORITY \
  {                                    \
    { 0, 0, 0, 0, 0, 3 }               \
  }
#define SECURITY_NT_AUTHORITY \
  {                           \
    { 0, 0, 0, 0, 0, 5 }      \
  }

// A RID means something only together with its authority: the value 0 gives S-1-0-0 under the null
// authority, S-1-1-0 under the world one and S-1-2-0 under the local one.
#define SECURITY_NULL_RID 0x00000000u
#define SECURITY_WORLD_RID 0x00000000u
#define SECURITY_LOCAL_RID 0x00000000u
#define SECURITY_CREATOR_OWNER_RID 0x00000000u
#define SECURITY_CREATOR_GROUP_RID 0x00000001u
#define SECURITY_LOCAL_SYSTEM_RID 0x00000012u
#define SECURITY_LOCAL_SERVICE_RID 0x00000013u
#define SECURITY_NETWORK_SERVICE_RID 0x00000014u
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000Bu
#define SECURITY_INTERACTIVE_RID 0x00000004u
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020u
#define SECURITY_NT_NON_UNIQUE 0x00000015u
// Alias RIDs follow SECURITY_BUILTIN_DOMAIN_RID as the second sub-authority. With 0x20 = 32 and
// 0x220 = 544 the administrators group reads S-1-5-32-544.
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220u
#define DOMAIN_ALIAS_RID_USERS 0x00000221u
#define DOMAIN_ALIAS_RID_GUESTS 0x00000222u
#define DOMAIN_ALIAS_RID_POWER_USERS 0x00000223u

typedef enum _SID_NAME_USE {
  SidTypeUser = 1,
  SidTypeGroup,
  SidTypeDomain,
  SidTypeAlias,
  SidTypeWellKnownGroup,
  SidTypeDeletedAccount,
  SidTypeInvalid,
  SidTypeUnknown,
  SidTypeComputer,
  SidTypeLabel
} SID_NAME_USE,
    *PSID_NAME_USE;

typedef struct _SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
} SID_AND_ATTRIBUTES, *PSID_AND_ATTRIBUTES;

// --- Access lists ------------------------------------------------------------
typedef struct _ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  // Bytes of the whole list buffer, with this 8-byte header and any free room at the end. The ACEs
  // follow the header back to back.
  WORD AclSize;
  WORD AceCount;
  WORD Sbz2;
} ACL, *PACL;

#define ACL_REVISION 2
#define ACL_REVISION_DS 4

typedef struct _ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  // Bytes of the whole ACE with its SID, and so the step from this ACE to the next one. A wrong
  // size makes a reader misplace the ACEs that follow.
  WORD AceSize;
} ACE_HEADER, *PACE_HEADER;

#define ACCESS_ALLOWED_ACE_TYPE 0x0
#define ACCESS_DENIED_ACE_TYPE 0x1
#define SYSTEM_AUDIT_ACE_TYPE 0x2

#define OBJECT_INHERIT_ACE 0x1
#define CONTAINER_INHERIT_ACE 0x2
#define NO_PROPAGATE_INHERIT_ACE 0x4
#define INHERIT_ONLY_ACE 0x8
#define INHERITED_ACE 0x10
#define VALID_INHERIT_FLAGS 0x1F

typedef struct _ACCESS_ALLOWED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  // The first DWORD of a SID stored in place, not a pointer; its address is the PSID. An ACE
  // therefore takes sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid) bytes: 12 - 4 +
  // 16 = 24 for a 16-byte SID, and an ACL holding just that ACE needs 8 + 24 = 32.
  DWORD SidStart;
} ACCESS_ALLOWED_ACE, *PACCESS_ALLOWED_ACE;

typedef struct _ACCESS_DENIED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  DWORD SidStart;
} ACCESS_DENIED_ACE, *PACCESS_DENIED_ACE;

// --- Security descriptors ----------------------------------------------------
typedef WORD SECURITY_DESCRIPTOR_CONTROL, *PSECURITY_DESCRIPTOR_CONTROL;

#define SE_OWNER_DEFAULTED 0x0001
#define SE_GROUP_DEFAULTED 0x0002
// Tells a missing DACL from a null one. With the bit set, a null DACL grants full access to
// everyone, while a DACL with no ACEs grants none.
#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008
#define SE_SACL_PRESENT 0x0010
#define SE_SACL_DEFAULTED 0x0020
#define SE_DACL_PROTECTED 0x1000
// Tells which of the two layouts below a PSECURITY_DESCRIPTOR points to; reading one as the other
// takes offsets for pointers.
#define SE_SELF_RELATIVE 0x8000

// The absolute form (pointers to its parts).
typedef struct _SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  SECURITY_DESCRIPTOR_CONTROL Control;
  // The absolute form refers to its parts without holding them, so the SIDs and ACLs must outlive
  // the descriptor. Four bytes of padding come before this pointer, which puts Dacl at 8 + 3 * 8 =
  // 32.
  PSID Owner;
  PSID Group;
  PACL Sacl;
  PACL Dacl;
} SECURITY_DESCRIPTOR, *PISECURITY_DESCRIPTOR;

// The self-relative form (offsets from its start).
typedef struct _SECURITY_DESCRIPTOR_RELATIVE {
  BYTE Revision;
  BYTE Sbz1;
  SECURITY_DESCRIPTOR_CONTROL Control;
  // Bytes from the start of the descriptor, 0 when the part is absent. Having no pointers, the
  // block can be copied or stored as a whole.
  DWORD Owner;
  DWORD Group;
  DWORD Sacl;
  DWORD Dacl;
} SECURITY_DESCRIPTOR_RELATIVE, *PISECURITY_DESCRIPTOR_RELATIVE;

typedef PVOID PSECURITY_DESCRIPTOR;

#define SECURITY_DESCRIPTOR_REVISION 1
#define SECURITY_DESCRIPTOR_REVISION1 1
#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))

typedef struct _SECURITY_ATTRIBUTES {
  // The caller sets this to sizeof(SECURITY_ATTRIBUTES), 24 here: 4 + 4 padding + 8 + 4 + 4
  // padding.
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef DWORD SECURITY_INFORMATION, *PSECURITY_INFORMATION;
#define OWNER_SECURITY_INFORMATION 0x00000001u
#define GROUP_SECURITY_INFORMATION 0x00000002u
#define DACL_SECURITY_INFORMATION 0x00000004u
#define SACL_SECURITY_INFORMATION 0x00000008u

#define SDDL_REVISION_1 1

// These checks stop the build when a type width or packing change would shift a field in these
// binary records.
static_assert(sizeof(SID_IDENTIFIER_AUTHORITY) == 6, "SID authority");
static_assert(sizeof(SID) == 12, "SID with one sub-authority");
static_assert(sizeof(ACL) == 8, "ACL header");
static_assert(sizeof(ACE_HEADER) == 4, "ACE header");
static_assert(sizeof(ACCESS_ALLOWED_ACE) == 12, "allowed ACE");
static_assert(sizeof(SECURITY_DESCRIPTOR) == 40, "absolute descriptor, 64-bit");
static_assert(offsetof(SECURITY_DESCRIPTOR, Dacl) == 32, "DACL pointer");
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20, "self-relative descriptor");
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24, "security attributes, 64-bit");
static_assert(sizeof(SID_AND_ATTRIBUTES) == 16, "SID and attributes");

extern "C" {
// SIDs
WINAPI_EXPORT BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount, DWORD sub0,
                                            DWORD sub1, DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6,
                                            DWORD sub7, PSID* sid);
WINAPI_EXPORT PVOID FreeSid(PSID sid);
// Fills in the header and the authority; the sub-authorities must then be written through
// GetSidSubAuthority before the SID is used.
WINAPI_EXPORT BOOL InitializeSid(PSID sid, PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount);
WINAPI_EXPORT DWORD GetSidLengthRequired(UCHAR subAuthorityCount);
WINAPI_EXPORT BOOL IsValidSid(PSID sid);
WINAPI_EXPORT DWORD GetLengthSid(PSID sid);
WINAPI_EXPORT BOOL EqualSid(PSID a, PSID b);
WINAPI_EXPORT BOOL CopySid(DWORD destinationLength, PSID destination, PSID source);
// Points into the SID itself, so a write changes the SID. The index must be below the
// sub-authority count.
WINAPI_EXPORT PDWORD GetSidSubAuthority(PSID sid, DWORD index);
WINAPI_EXPORT PUCHAR GetSidSubAuthorityCount(PSID sid);
WINAPI_EXPORT PSID_IDENTIFIER_AUTHORITY GetSidIdentifierAuthority(PSID sid);
// "S-1-5-32-544" forms; the string / SID is freed with LocalFree.
WINAPI_EXPORT BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* stringSid);
WINAPI_EXPORT BOOL ConvertStringSidToSidW(LPCWSTR stringSid, PSID* sid);

// ACLs
WINAPI_EXPORT BOOL InitializeAcl(PACL acl, DWORD aclLength, DWORD aclRevision);
WINAPI_EXPORT BOOL IsValidAcl(PACL acl);
// A startingAceIndex of MAXDWORD appends to the list; 0 inserts at the front.
WINAPI_EXPORT BOOL AddAce(PACL acl, DWORD aceRevision, DWORD startingAceIndex, LPVOID aceList, DWORD aceListLength);
WINAPI_EXPORT BOOL GetAce(PACL acl, DWORD index, LPVOID* ace);
// The ACEs behind the deleted one move up by one index, so a loop that deletes should run from the
// last index down.
WINAPI_EXPORT BOOL DeleteAce(PACL acl, DWORD index);
WINAPI_EXPORT BOOL AddAccessAllowedAce(PACL acl, DWORD aceRevision, DWORD accessMask, PSID sid);
WINAPI_EXPORT BOOL AddAccessAllowedAceEx(PACL acl, DWORD aceRevision, DWORD aceFlags, DWORD accessMask, PSID sid);
// Appends at the end. Access checks walk the list in order, so denied ACEs have to be added before
// the allowed ones they should override.
WINAPI_EXPORT BOOL AddAccessDeniedAce(PACL acl, DWORD aceRevision, DWORD accessMask, PSID sid);
WINAPI_EXPORT BOOL AddAccessDeniedAceEx(PACL acl, DWORD aceRevision, DWORD aceFlags, DWORD accessMask, PSID sid);

// Security descriptors
WINAPI_EXPORT BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR sd, DWORD revision);
WINAPI_EXPORT BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR sd);
WINAPI_EXPORT DWORD GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR sd);
WINAPI_EXPORT BOOL GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR sd, PSECURITY_DESCRIPTOR_CONTROL control,
                                                LPDWORD revision);
// Stores the pointer in an absolute descriptor without copying the list. With daclPresent FALSE
// the dacl argument is ignored.
WINAPI_EXPORT BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, BOOL daclPresent, PACL dacl, BOOL daclDefaulted);
WINAPI_EXPORT BOOL GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, LPBOOL daclPresent, PACL* dacl,
                                             LPBOOL daclDefaulted);
WINAPI_EXPORT BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID owner, BOOL ownerDefaulted);
WINAPI_EXPORT BOOL GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID* owner, LPBOOL ownerDefaulted);
WINAPI_EXPORT BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID group, BOOL groupDefaulted);
WINAPI_EXPORT BOOL GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID* group, LPBOOL groupDefaulted);
WINAPI_EXPORT BOOL MakeSelfRelativeSD(PSECURITY_DESCRIPTOR absolute, PSECURITY_DESCRIPTOR selfRelative,
                                      LPDWORD bufferLength);
// SDDL subset: owner "O:", group "G:", DACL "D:" with flags P/AI and ACEs
// "(A|D;flags;rights;;;sid)", rights as GA/GR/GW/GX/FA or 0x hex, SIDs as
// WD/SY/BA/BU/CO/AU or "S-1-...". The descriptor is self-relative; LocalFree frees it.
WINAPI_EXPORT BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                        PSECURITY_DESCRIPTOR* sd, PULONG size);

// The owner of a file or folder as a self-relative descriptor (only
// OWNER_SECURITY_INFORMATION is answered): the account whose thread made it,
// Administrators for a file the stand-in saw no one make.
// ERROR_INSUFFICIENT_BUFFER with the size in *lengthNeeded.
WINAPI_EXPORT BOOL GetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR sd,
                                    DWORD length, LPDWORD lengthNeeded);
}
