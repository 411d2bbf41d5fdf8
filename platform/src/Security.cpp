/*
 * Builds, checks and converts the Windows security structures in plain memory: SIDs, ACLs with
 * their entries, and security descriptors, along with the string forms of SIDs and descriptors.
 * sidLength and aceOffset take the counts they read as right, so validity has to be settled before
 * them. A descriptor has two forms: absolute, with pointers to parts the caller keeps alive, and
 * self-relative, one block with offsets; parts() reads either, while the setters take only the
 * absolute one. New SIDs, strings and parsed descriptors come from LocalAlloc and are the caller's
 * to free.
 */
#include <cstring>
#include <vector>

#include "Internal.h"

using namespace tesnav::detail;

namespace {

SID* sidOf(PSID p) { return static_cast<SID*>(p); }

// Looks at the revision and the count only; the caller vouches that the memory behind them is as
// long as the count says. The bound keeps sidLength at 8 + 4 * 15 = 68 bytes at most.
bool validSid(PSID p) {
  return p && sidOf(p)->Revision == SID_REVISION && sidOf(p)->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

// One byte of revision, one of count, six of authority, then four for each sub-authority:
// S-1-5-32-544 has two and takes 16.
DWORD sidLength(PSID p) { return 8u + 4u * sidOf(p)->SubAuthorityCount; }

ACL* aclOf(PACL p) { return p; }

bool validAcl(PACL acl) {
  if (!acl || (acl->AclRevision != ACL_REVISION && acl->AclRevision != ACL_REVISION_DS) || acl->AclSize < sizeof(ACL))
    return false;
  size_t offset = sizeof(ACL);
  auto* bytes = reinterpret_cast<const BYTE*>(acl);
  // Each entry must lie within AclSize and be at least a header long, so the walk always moves on
  // and stays inside. Headers are copied out because an entry's offset need not be aligned.
  for (WORD i = 0; i < acl->AceCount; ++i) {
    if (offset + sizeof(ACE_HEADER) > acl->AclSize) return false;
    ACE_HEADER header;
    std::memcpy(&header, bytes + offset, sizeof header);
    if (header.AceSize < sizeof(ACE_HEADER) || offset + header.AceSize > acl->AclSize) return false;
    offset += header.AceSize;
  }
  return true;
}

// Offset just past the last ACE; 0 when the ACL is malformed.
size_t aclUsed(PACL acl) {
  if (!validAcl(acl)) return 0;
  size_t offset = sizeof(ACL);
  auto* bytes = reinterpret_cast<const BYTE*>(acl);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    ACE_HEADER header;
    std::memcpy(&header, bytes + offset, sizeof header);
    offset += header.AceSize;
  }
  return offset;
}

// Needs an ACL that validAcl passed and an index of at most AceCount; nothing is checked here.
// AceCount itself gives the end of the last entry, which AddAce and DeleteAce rely on.
size_t aceOffset(PACL acl, DWORD index) {
  size_t offset = sizeof(ACL);
  auto* bytes = reinterpret_cast<const BYTE*>(acl);
  for (DWORD i = 0; i < index; ++i) {
    ACE_HEADER header;
    std::memcpy(&header, bytes + offset, sizeof header);
    offset += header.AceSize;
  }
  return offset;
}

BOOL addAce(PACL acl, DWORD revision, DWORD flags, BYTE type, DWORD mask, PSID sid) {
  if (!validAcl(acl) || !validSid(sid) || (flags & ~VALID_INHERIT_FLAGS) || revision < ACL_REVISION ||
      revision > ACL_REVISION_DS) {
    SetLastError(!validSid(sid) ? ERROR_INVALID_SID : !validAcl(acl) ? ERROR_INVALID_ACL : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD length = sidLength(sid);
  // Laid out by hand: type, flags, a 16-bit size, the mask at 4 and the SID at 8. A SID with one
  // sub-authority takes 12 bytes, so its entry takes 20.
  std::vector<BYTE> ace(8 + length);
  ace[0] = type;
  ace[1] = static_cast<BYTE>(flags);
  WORD size = static_cast<WORD>(ace.size());
  std::memcpy(&ace[2], &size, 2);
  std::memcpy(&ace[4], &mask, 4);
  std::memcpy(&ace[8], sid, length);
  // MAXDWORD lies past the last index, so the entry is appended; AddAce also checks the room.
  return AddAce(acl, revision, MAXDWORD, ace.data(), static_cast<DWORD>(ace.size()));
}

PISECURITY_DESCRIPTOR sdOf(PSECURITY_DESCRIPTOR p) { return static_cast<PISECURITY_DESCRIPTOR>(p); }

// Passes only the absolute form: the setters store pointers, which have no place among a
// self-relative descriptor's offsets.
bool validDescriptor(PSECURITY_DESCRIPTOR p) {
  return p && sdOf(p)->Revision == SECURITY_DESCRIPTOR_REVISION && !(sdOf(p)->Control & SE_SELF_RELATIVE);
}

// Parts of a descriptor in either form.
void parts(PSECURITY_DESCRIPTOR p, PSID& owner, PSID& group, PACL& sacl, PACL& dacl) {
  auto* sd = sdOf(p);
  // Offsets count from the start of the descriptor, and 0 stands for a part that is not there.
  // What comes out points into the descriptor's own block.
  if (sd->Control & SE_SELF_RELATIVE) {
    auto* rel = static_cast<PISECURITY_DESCRIPTOR_RELATIVE>(p);
    auto* base = static_cast<BYTE*>(p);
    owner = rel->Owner ? base + rel->Owner : nullptr;
    group = rel->Group ? base + rel->Group : nullptr;
    sacl = rel->Sacl ? reinterpret_cast<PACL>(base + rel->Sacl) : nullptr;
    dacl = rel->Dacl ? reinterpret_cast<PACL>(base + rel->Dacl) : nullptr;
  } else {
    owner = sd->Owner;
    group = sd->Group;
    sacl = sd->Sacl;
    dacl = sd->Dacl;
  }
}

// --- SDDL ----------------------------------------------------------------

bool parseSid(const std::u16string& text, std::vector<BYTE>& sid) {
  struct Alias {
    const char16_t* name;
    BYTE authority;
    std::vector<DWORD> subs;
  };
  static const Alias aliases[] = {
      {u"WD", 1, {0}},       {u"SY", 5, {18}}, {u"BA", 5, {32, 544}}, {u"BU", 5, {32, 545}},
      {u"BG", 5, {32, 546}}, {u"CO", 3, {0}},  {u"CG", 3, {1}},       {u"AU", 5, {11}},
      {u"IU", 5, {4}},       {u"LS", 5, {19}}, {u"NS", 5, {20}},      {u"PU", 5, {32, 547}},
  };
  for (auto& a : aliases) {
    if (text == a.name) {
      // "BA" has the sub-authorities 32 and 544, so it takes 16 bytes: 1, 2, then the authority in
      // bytes 2 to 7 with its highest byte first, which puts the 5 in byte 7, then the two
      // numbers.
      sid.assign(8 + 4 * a.subs.size(), 0);
      sid[0] = 1;
      sid[1] = static_cast<BYTE>(a.subs.size());
      sid[7] = a.authority;
      std::memcpy(&sid[8], a.subs.data(), 4 * a.subs.size());
      return true;
    }
  }
  // Not an alias: the text has to be a full "S-1-..." string. The converted SID is copied out so
  // that its LocalAlloc block can be freed here.
  PSID parsed = nullptr;
  if (!ConvertStringSidToSidW(text.c_str(), &parsed)) return false;
  sid.assign(static_cast<BYTE*>(parsed), static_cast<BYTE*>(parsed) + GetLengthSid(parsed));
  LocalFree(parsed);
  return true;
}

bool parseRights(const std::u16string& text, DWORD& mask) {
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    mask = 0;
    for (size_t i = 2; i < text.size(); ++i) {
      char16_t c = text[i];
      int d = (c >= u'0' && c <= u'9')   ? c - u'0'
              : (c >= u'a' && c <= u'f') ? c - u'a' + 10
              : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                         : -1;
      if (d < 0) return false;
      mask = mask * 16 + static_cast<DWORD>(d);
    }
    return true;
  }
  struct Right {
    const char16_t* name;
    DWORD mask;
  };
  // "WD" is WRITE_DAC in this table and S-1-1-0 in parseSid's; the field it stands in decides.
  static const Right rights[] = {{u"GA", GENERIC_ALL},     {u"GR", GENERIC_READ}, {u"GW", GENERIC_WRITE},
                                 {u"GX", GENERIC_EXECUTE}, {u"FA", 0x001F01FFu},  {u"FR", 0x00120089u},
                                 {u"FW", 0x00120116u},     {u"FX", 0x001200A0u},  {u"RC", READ_CONTROL},
                                 {u"SD", DELETE},          {u"WD", WRITE_DAC},    {u"WO", WRITE_OWNER},
                                 {u"KA", 0x000F003Fu},     {u"KR", 0x00020019u}};
  mask = 0;
  // Two letters at a time: "RCSD" gives READ_CONTROL | DELETE. An odd letter left over matches no
  // name and fails the text, and an empty text gives a mask of 0.
  for (size_t i = 0; i + 1 < text.size() + 1 && i < text.size(); i += 2) {
    std::u16string piece = text.substr(i, 2);
    bool found = false;
    for (auto& r : rights) {
      if (piece == r.name) {
        mask |= r.mask;
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::vector<std::u16string> split(const std::u16string& s, char16_t sep) {
  // There is at least one piece, and neighbouring separators give empty ones: "A;;GA;;;WD" splits
  // into the six fields A, empty, GA, empty, empty, WD.
  std::vector<std::u16string> out(1);
  for (char16_t c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Turns the inside of one pair of parentheses into the bytes of an entry: type, flags, rights, two
// fields that are not read, and the SID. "A;;GA;;;WD" gives an allow entry of 8 + 12 = 20 bytes.
bool parseAce(const std::u16string& text, std::vector<BYTE>& ace) {
  auto fields = split(text, u';');
  if (fields.size() != 6) return false;
  BYTE type;
  if (fields[0] == u"A")
    type = ACCESS_ALLOWED_ACE_TYPE;
  else if (fields[0] == u"D")
    type = ACCESS_DENIED_ACE_TYPE;
  else
    return false;
  BYTE flags = 0;
  for (size_t i = 0; i + 1 < fields[1].size() + 1 && i < fields[1].size(); i += 2) {
    std::u16string f = fields[1].substr(i, 2);
    if (f == u"OI")
      flags |= OBJECT_INHERIT_ACE;
    else if (f == u"CI")
      flags |= CONTAINER_INHERIT_ACE;
    else if (f == u"NP")
      flags |= NO_PROPAGATE_INHERIT_ACE;
    else if (f == u"IO")
      flags |= INHERIT_ONLY_ACE;
    else if (f == u"ID")
      flags |= INHERITED_ACE;
    else
      return false;
  }
  DWORD mask;
  std::vector<BYTE> sid;
  if (!parseRights(fields[2], mask) || !parseSid(fields[5], sid)) return false;
  ace.assign(8, 0);
  ace[0] = type;
  ace[1] = flags;
  WORD size = static_cast<WORD>(8 + sid.size());
  std::memcpy(&ace[2], &size, 2);
  std::memcpy(&ace[4], &mask, 4);
  ace.insert(ace.end(), sid.begin(), sid.end());
  return true;
}

}  // namespace

extern "C" {

// The eight values are fixed by the signature, but only the first `count` go into the SID. FreeSid
// releases the block.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1, DWORD s2, DWORD s3,
                              DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
  if (!authority || !sid || count > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  auto* p = static_cast<BYTE*>(LocalAlloc(LPTR, 8 + 4u * count));
  if (!p) return FALSE;
  p[0] = SID_REVISION;
  p[1] = count;
  std::memcpy(p + 2, authority->Value, 6);
  std::memcpy(p + 8, subs, 4u * count);
  *sid = p;
  return TRUE;
}

PVOID FreeSid(PSID sid) {
  LocalFree(sid);
  return nullptr;
}

// Writes into the caller's memory, which must hold GetSidLengthRequired(count) bytes. The
// sub-authorities start as 0 and are filled in through GetSidSubAuthority.
BOOL InitializeSid(PSID sid, PSID_IDENTIFIER_AUTHORITY authority, BYTE count) {
  if (!sid || !authority || count > SID_MAX_SUB_AUTHORITIES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* p = static_cast<BYTE*>(sid);
  p[0] = SID_REVISION;
  p[1] = count;
  std::memcpy(p + 2, authority->Value, 6);
  std::memset(p + 8, 0, 4u * count);
  return TRUE;
}

DWORD GetSidLengthRequired(UCHAR count) { return 8u + 4u * count; }

BOOL IsValidSid(PSID sid) { return validSid(sid) ? TRUE : FALSE; }

DWORD GetLengthSid(PSID sid) { return validSid(sid) ? sidLength(sid) : 0; }

BOOL EqualSid(PSID a, PSID b) {
  if (!validSid(a) || !validSid(b)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // A FALSE for two valid but different SIDs leaves ERROR_SUCCESS, which tells it from the FALSE
  // for an invalid one.
  SetLastError(ERROR_SUCCESS);
  return sidLength(a) == sidLength(b) && std::memcmp(a, b, sidLength(a)) == 0 ? TRUE : FALSE;
}

BOOL CopySid(DWORD destinationLength, PSID destination, PSID source) {
  if (!validSid(source)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  if (!destination || destinationLength < sidLength(source)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(destination, source, sidLength(source));
  return TRUE;
}

// Returns a pointer into the SID, so a caller can write through it too. The index must be below
// the SID's count; 0 is at byte 8.
PDWORD GetSidSubAuthority(PSID sid, DWORD index) {
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<PDWORD>(static_cast<BYTE*>(sid) + 8 + 4 * index);
}

PUCHAR GetSidSubAuthorityCount(PSID sid) {
  SetLastError(ERROR_SUCCESS);
  return static_cast<PUCHAR>(sid) + 1;
}

PSID_IDENTIFIER_AUTHORITY GetSidIdentifierAuthority(PSID sid) {
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<PSID_IDENTIFIER_AUTHORITY>(static_cast<BYTE*>(sid) + 2);
}

BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* stringSid) {
  if (!validSid(sid) || !stringSid) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  auto* p = static_cast<const BYTE*>(sid);
  uint64_t authority = 0;
  // The authority is stored with its highest byte first: 0, 0, 0, 0, 0, 5 reads as 5.
  for (int i = 0; i < 6; ++i) authority = (authority << 8) | p[2 + i];
  std::string s = "S-1-";
  // From 2^32 on the authority is written as 0x and twelve hexadecimal digits, a form
  // ConvertStringSidToSidW reads back.
  if (authority >= (1ull << 32)) {
    char buf[20];
    snprintf(buf, sizeof buf, "0x%012llX", static_cast<unsigned long long>(authority));
    s += buf;
  } else {
    s += std::to_string(authority);
  }
  for (int i = 0; i < p[1]; ++i) {
    DWORD sub;
    std::memcpy(&sub, p + 8 + 4 * i, 4);
    s += "-" + std::to_string(sub);
  }
  // The zeroed block supplies the terminator. The caller frees the string with LocalFree.
  auto* out = static_cast<LPWSTR>(LocalAlloc(LPTR, (s.size() + 1) * sizeof(WCHAR)));
  if (!out) return FALSE;
  std::copy(s.begin(), s.end(), out);
  *stringSid = out;
  return TRUE;
}

BOOL ConvertStringSidToSidW(LPCWSTR stringSid, PSID* sid) {
  std::u16string s = text(stringSid);
  if (!sid || s.size() < 5 || (s.compare(0, 4, u"S-1-") != 0 && s.compare(0, 4, u"s-1-") != 0)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // "S-1-5-32-544" leaves 5, 32 and 544: the authority first, then two sub-authorities, for a SID
  // of 16 bytes.
  auto parts = split(s.substr(4), u'-');
  if (parts.empty() || parts.size() > 1 + SID_MAX_SUB_AUTHORITIES) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  std::vector<uint64_t> numbers;
  for (auto& part : parts) {
    if (part.empty()) {
      SetLastError(ERROR_INVALID_SID);
      return FALSE;
    }
    uint64_t v = 0;
    bool hex = part.size() > 2 && part[0] == u'0' && (part[1] == u'x' || part[1] == u'X');
    for (size_t i = hex ? 2 : 0; i < part.size(); ++i) {
      char16_t c = part[i];
      int d = (c >= u'0' && c <= u'9')          ? c - u'0'
              : hex && (c >= u'a' && c <= u'f') ? c - u'a' + 10
              : hex && (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                : -1;
      // Checked before the multiplication: `v` is then at most 48 bits long, so another digit
      // cannot overflow 64.
      if (d < 0 || v > 0xFFFFFFFFFFFFull) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
      }
      v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    }
    numbers.push_back(v);
  }
  size_t count = numbers.size() - 1;
  auto* p = static_cast<BYTE*>(LocalAlloc(LPTR, 8 + 4 * count));
  if (!p) return FALSE;
  p[0] = 1;
  p[1] = static_cast<BYTE>(count);
  for (int i = 0; i < 6; ++i) p[2 + i] = static_cast<BYTE>(numbers[0] >> (8 * (5 - i)));
  for (size_t i = 0; i < count; ++i) {
    DWORD sub = static_cast<DWORD>(numbers[i + 1]);
    std::memcpy(p + 8 + 4 * i, &sub, 4);
  }
  *sid = p;
  return TRUE;
}

BOOL InitializeAcl(PACL acl, DWORD length, DWORD revision) {
  if (!acl || (revision != ACL_REVISION && revision != ACL_REVISION_DS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (length < sizeof(ACL)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (length > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Rounded down to a multiple of four, so a buffer of 103 bytes becomes an ACL of 100. Only the
  // header is cleared; AceCount 0 makes the rest unread.
  length &= ~3u;
  std::memset(acl, 0, sizeof(ACL));
  aclOf(acl)->AclRevision = static_cast<BYTE>(revision);
  aclOf(acl)->AclSize = static_cast<WORD>(length);
  return TRUE;
}

BOOL IsValidAcl(PACL acl) { return validAcl(acl) ? TRUE : FALSE; }

BOOL AddAce(PACL acl, DWORD revision, DWORD start, LPVOID aceList, DWORD length) {
  if (!validAcl(acl) || !aceList) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Count the entries of the list.
  std::vector<BYTE> list(static_cast<BYTE*>(aceList), static_cast<BYTE*>(aceList) + length);
  // The walk over the private copy checks every entry before the ACL is touched, so a bad list
  // changes nothing. The copy also lets the list come from this same ACL, whose bytes move below.
  WORD count = 0;
  for (size_t offset = 0; offset < list.size();) {
    ACE_HEADER header;
    if (offset + sizeof header > list.size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::memcpy(&header, &list[offset], sizeof header);
    if (header.AceSize < sizeof header || offset + header.AceSize > list.size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    offset += header.AceSize;
    ++count;
  }
  size_t used = aclUsed(acl);
  if (used + length > acl->AclSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // A start past the end is cut to AceCount, which is how MAXDWORD appends.
  DWORD index = start > acl->AceCount ? acl->AceCount : start;
  size_t at = aceOffset(acl, index);
  auto* bytes = reinterpret_cast<BYTE*>(acl);
  // With two 20-byte entries (used 48), 20 new bytes at index 1 go to offset 28: the 20 bytes
  // there move to 48, and the gap is filled. memmove because the ranges may overlap.
  std::memmove(bytes + at + length, bytes + at, used - at);
  std::memcpy(bytes + at, list.data(), length);
  acl->AceCount = static_cast<WORD>(acl->AceCount + count);
  if (revision > acl->AclRevision) acl->AclRevision = static_cast<BYTE>(revision);
  return TRUE;
}

// The pointer leads into the ACL itself; a later AddAce or DeleteAce can move other bytes under
// it.
BOOL GetAce(PACL acl, DWORD index, LPVOID* ace) {
  if (!validAcl(acl) || index >= acl->AceCount || !ace) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *ace = reinterpret_cast<BYTE*>(acl) + aceOffset(acl, index);
  return TRUE;
}

BOOL DeleteAce(PACL acl, DWORD index) {
  if (!validAcl(acl) || index >= acl->AceCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // All three are worked out while AceCount still counts the entry. Of three 20-byte entries,
  // deleting index 1 gives 28, 48 and 68: 20 bytes move down and bytes 48 to 67 are cleared.
  size_t at = aceOffset(acl, index), next = aceOffset(acl, index + 1), used = aclUsed(acl);
  auto* bytes = reinterpret_cast<BYTE*>(acl);
  std::memmove(bytes + at, bytes + next, used - next);
  std::memset(bytes + used - (next - at), 0, next - at);
  --acl->AceCount;
  return TRUE;
}

BOOL AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, PSID sid) {
  return addAce(acl, revision, 0, ACCESS_ALLOWED_ACE_TYPE, mask, sid);
}

BOOL AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, PSID sid) {
  return addAce(acl, revision, flags, ACCESS_ALLOWED_ACE_TYPE, mask, sid);
}

// Appended like the allow entries and not sorted before them; since access checks read entries in
// order, the caller adds the denials first where they are to win.
BOOL AddAccessDeniedAce(PACL acl, DWORD revision, DWORD mask, PSID sid) {
  return addAce(acl, revision, 0, ACCESS_DENIED_ACE_TYPE, mask, sid);
}

BOOL AddAccessDeniedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, PSID sid) {
  return addAce(acl, revision, flags, ACCESS_DENIED_ACE_TYPE, mask, sid);
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR sd, DWORD revision) {
  if (!sd) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  // Leaves an absolute descriptor with no owner, group or lists and no control bits.
  std::memset(sd, 0, sizeof(SECURITY_DESCRIPTOR));
  sdOf(sd)->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR sd) {
  if (!sd || sdOf(sd)->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  PSID owner, group;
  PACL sacl, dacl;
  parts(sd, owner, group, sacl, dacl);
  if ((owner && !validSid(owner)) || (group && !validSid(group)) || (dacl && !validAcl(dacl)) ||
      (sacl && !validAcl(sacl))) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  return TRUE;
}

DWORD GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR sd) {
  PSID owner, group;
  PACL sacl, dacl;
  parts(sd, owner, group, sacl, dacl);
  // The two forms start from different sizes, as one holds pointers and the other offsets. The
  // lists count only with their present bit set, and the parts must be valid, since their own
  // sizes are added up.
  DWORD length =
      (sdOf(sd)->Control & SE_SELF_RELATIVE) ? sizeof(SECURITY_DESCRIPTOR_RELATIVE) : sizeof(SECURITY_DESCRIPTOR);
  if (owner) length += sidLength(owner);
  if (group) length += sidLength(group);
  if (sacl && (sdOf(sd)->Control & SE_SACL_PRESENT)) length += sacl->AclSize;
  if (dacl && (sdOf(sd)->Control & SE_DACL_PRESENT)) length += dacl->AclSize;
  return length;
}

BOOL GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR sd, PSECURITY_DESCRIPTOR_CONTROL control, LPDWORD revision) {
  if (!sd || !control || !revision) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *control = sdOf(sd)->Control;
  *revision = sdOf(sd)->Revision;
  return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, BOOL present, PACL dacl, BOOL defaulted) {
  if (!sd || sdOf(sd)->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  if (sdOf(sd)->Control & SE_SELF_RELATIVE) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  auto* s = sdOf(sd);
  s->Control = static_cast<WORD>(s->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  if (present) {
    s->Control |= SE_DACL_PRESENT;
    // The pointer is stored, not copied: the ACL must outlive the descriptor. Null is kept with
    // the present bit set, which Windows takes as no restriction, unlike an ACL without entries,
    // which grants nothing.
    s->Dacl = dacl;
    if (defaulted) s->Control |= SE_DACL_DEFAULTED;
  } else {
    s->Dacl = nullptr;
  }
  return TRUE;
}

BOOL GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, LPBOOL present, PACL* dacl, LPBOOL defaulted) {
  if (!sd || !present || !dacl || !defaulted || sdOf(sd)->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PSID owner, group;
  PACL sacl, d;
  parts(sd, owner, group, sacl, d);
  *present = (sdOf(sd)->Control & SE_DACL_PRESENT) ? TRUE : FALSE;
  *dacl = *present ? d : nullptr;
  *defaulted = (sdOf(sd)->Control & SE_DACL_DEFAULTED) ? TRUE : FALSE;
  return TRUE;
}

BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID owner, BOOL defaulted) {
  if (!validDescriptor(sd)) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  // Only the pointer is kept, so the SID must stay alive as long as the descriptor uses it; null
  // takes the owner away.
  sdOf(sd)->Owner = owner;
  sdOf(sd)->Control =
      static_cast<WORD>((sdOf(sd)->Control & ~SE_OWNER_DEFAULTED) | (defaulted ? SE_OWNER_DEFAULTED : 0));
  return TRUE;
}

BOOL GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID* owner, LPBOOL defaulted) {
  if (!sd || !owner || !defaulted) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PSID group;
  PACL sacl, dacl;
  parts(sd, *owner, group, sacl, dacl);
  *defaulted = (sdOf(sd)->Control & SE_OWNER_DEFAULTED) ? TRUE : FALSE;
  return TRUE;
}

BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID group, BOOL defaulted) {
  if (!validDescriptor(sd)) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  sdOf(sd)->Group = group;
  sdOf(sd)->Control =
      static_cast<WORD>((sdOf(sd)->Control & ~SE_GROUP_DEFAULTED) | (defaulted ? SE_GROUP_DEFAULTED : 0));
  return TRUE;
}

BOOL GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID* group, LPBOOL defaulted) {
  if (!sd || !group || !defaulted) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PSID owner;
  PACL sacl, dacl;
  parts(sd, owner, *group, sacl, dacl);
  *defaulted = (sdOf(sd)->Control & SE_GROUP_DEFAULTED) ? TRUE : FALSE;
  return TRUE;
}

BOOL MakeSelfRelativeSD(PSECURITY_DESCRIPTOR absolute, PSECURITY_DESCRIPTOR selfRelative, LPDWORD bufferLength) {
  if (!validDescriptor(absolute) || !bufferLength) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  auto* sd = sdOf(absolute);
  // A DACL that is present but null takes no room and gets offset 0, while the copied control word
  // still says it is present.
  bool dacl = (sd->Control & SE_DACL_PRESENT) && sd->Dacl;
  bool sacl = (sd->Control & SE_SACL_PRESENT) && sd->Sacl;
  // For a 28-byte DACL and an owner and group of 16 bytes each: DACL at 20, owner at 48, group at
  // 64, length 80.
  DWORD length = sizeof(SECURITY_DESCRIPTOR_RELATIVE);
  // Windows order: SACL, DACL, owner, group.
  DWORD saclAt = sacl ? length : 0;
  if (sacl) length += sd->Sacl->AclSize;
  DWORD daclAt = dacl ? length : 0;
  if (dacl) length += sd->Dacl->AclSize;
  DWORD ownerAt = sd->Owner ? length : 0;
  if (sd->Owner) length += sidLength(sd->Owner);
  DWORD groupAt = sd->Group ? length : 0;
  if (sd->Group) length += sidLength(sd->Group);
  // The usual two calls: the first with no buffer gets the length, the second the descriptor. A
  // buffer too small is not written to.
  if (!selfRelative || *bufferLength < length) {
    *bufferLength = length;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<BYTE*>(selfRelative);
  std::memset(out, 0, length);
  SECURITY_DESCRIPTOR_RELATIVE rel{};
  rel.Revision = SECURITY_DESCRIPTOR_REVISION;
  rel.Control = static_cast<WORD>(sd->Control | SE_SELF_RELATIVE);
  rel.Owner = ownerAt;
  rel.Group = groupAt;
  rel.Sacl = saclAt;
  rel.Dacl = daclAt;
  std::memcpy(out, &rel, sizeof rel);
  if (sacl) std::memcpy(out + saclAt, sd->Sacl, sd->Sacl->AclSize);
  if (dacl) std::memcpy(out + daclAt, sd->Dacl, sd->Dacl->AclSize);
  if (sd->Owner) std::memcpy(out + ownerAt, sd->Owner, sidLength(sd->Owner));
  if (sd->Group) std::memcpy(out + groupAt, sd->Group, sidLength(sd->Group));
  *bufferLength = length;
  return TRUE;
}

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR textDescriptor, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* result, PULONG size) {
  if (!textDescriptor || !result || revision != SDDL_REVISION_1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string s;
  for (const char16_t* p = textDescriptor; *p; ++p)
    if (*p != u' ') s += *p;
  std::vector<BYTE> owner, group, dacl;
  bool haveDacl = false, protectedDacl = false;
  size_t i = 0;
  auto fail = [] {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  };
  while (i < s.size()) {
    if (i + 1 >= s.size() || s[i + 1] != u':') return fail();
    char16_t part = s[i];
    i += 2;
    size_t next = i;
    // A part runs to the next "X:" outside parentheses.
    int depth = 0;
    // In "O:BAG:SYD:(A;;GA;;;WD)" the owner's text starts at 2 and stops at 4, where "G:" begins,
    // giving "BA". Depth keeps text inside an entry from ending the part.
    for (; next < s.size(); ++next) {
      if (s[next] == u'(') ++depth;
      if (s[next] == u')') --depth;
      if (depth == 0 && next + 1 < s.size() && s[next + 1] == u':' &&
          (s[next] == u'O' || s[next] == u'G' || s[next] == u'D' || s[next] == u'S') && next > i)
        break;
    }
    std::u16string body = s.substr(i, next - i);
    i = next;
    if (part == u'O' || part == u'G') {
      if (!parseSid(body, part == u'O' ? owner : group)) return fail();
    } else if (part == u'D') {
      // "D:" with no entries still makes an ACL, of 8 bytes and no entries, which grants nothing;
      // that is not the same as having no DACL at all.
      haveDacl = true;
      size_t open = body.find(u'(');
      std::u16string flags = body.substr(0, open);
      if (flags.find(u'P') != std::u16string::npos) protectedDacl = true;
      std::vector<BYTE> aces;
      WORD count = 0;
      while (open != std::u16string::npos) {
        size_t close = body.find(u')', open);
        if (close == std::u16string::npos) return fail();
        std::vector<BYTE> ace;
        if (!parseAce(body.substr(open + 1, close - open - 1), ace)) return fail();
        aces.insert(aces.end(), ace.begin(), ace.end());
        ++count;
        open = body.find(u'(', close);
      }
      // The header by hand: revision, a zero byte, 16-bit size, 16-bit count and two zero bytes.
      // One 20-byte entry makes the size 28.
      dacl.assign(8, 0);
      dacl[0] = ACL_REVISION;
      WORD aclSize = static_cast<WORD>(8 + aces.size());
      std::memcpy(&dacl[2], &aclSize, 2);
      std::memcpy(&dacl[4], &count, 2);
      dacl.insert(dacl.end(), aces.begin(), aces.end());
    } else if (part == u'S') {
      // Audit entries are not kept.
    } else {
      return fail();
    }
  }
  // "O:BAD:(A;;GA;;;WD)" needs 20 + 28 + 16 = 64 bytes, with the DACL at 20 and the owner at 48.
  DWORD length = sizeof(SECURITY_DESCRIPTOR_RELATIVE) + static_cast<DWORD>(dacl.size() + owner.size() + group.size());
  auto* out = static_cast<BYTE*>(LocalAlloc(LPTR, length));
  if (!out) return FALSE;
  SECURITY_DESCRIPTOR_RELATIVE rel{};
  rel.Revision = SECURITY_DESCRIPTOR_REVISION;
  rel.Control = SE_SELF_RELATIVE;
  if (haveDacl) rel.Control |= SE_DACL_PRESENT;
  if (protectedDacl) rel.Control |= SE_DACL_PROTECTED;
  DWORD at = sizeof rel;
  if (haveDacl) {
    rel.Dacl = at;
    std::memcpy(out + at, dacl.data(), dacl.size());
    at += static_cast<DWORD>(dacl.size());
  }
  if (!owner.empty()) {
    rel.Owner = at;
    std::memcpy(out + at, owner.data(), owner.size());
    at += static_cast<DWORD>(owner.size());
  }
  if (!group.empty()) {
    rel.Group = at;
    std::memcpy(out + at, group.data(), group.size());
  }
  std::memcpy(out, &rel, sizeof rel);
  *result = out;
  if (size) *size = length;
  return TRUE;
}

}  // extern "C"
