#include <windows.h>

#include "base/handles_win32.h"
#include "sysutil/private_dir_security_win32.h"

namespace vell {

namespace {

template <typename TFunction>
bool Find(const TProcLookup& lookup, const char* name, TFunction& function) {
  function = reinterpret_cast<TFunction>(lookup(name));
  return function != nullptr;
}

// A SID with up to two sub-authorities, laid out as the system's SID.
struct TWellKnownSid {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY Authority;
  DWORD SubAuthority[2];
};

constexpr TWellKnownSid kLocalSystem = {SID_REVISION, 1, SECURITY_NT_AUTHORITY, {SECURITY_LOCAL_SYSTEM_RID, 0}};
constexpr TWellKnownSid kAdministrators = {
    SID_REVISION, 2, SECURITY_NT_AUTHORITY, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}};

DWORD SidLength(const void* sid) { return 8 + 4 * DWORD(static_cast<const BYTE*>(sid)[1]); }

}  // namespace

TLocalMemory<void> BuildPrivateDirectorySecurity(const TProcLookup& advapi32, uint32_t& error) {
  // Looked up rather than imported: an import missing on the older
  // platform would keep the loader from starting there at all.
  decltype(&GetTokenInformation) getTokenInformation;
  decltype(&InitializeSecurityDescriptor) initializeDescriptor;
  decltype(&InitializeAcl) initializeAcl;
  decltype(&AddAccessAllowedAce) addAllowed;
  decltype(&GetAce) getAce;
  decltype(&SetSecurityDescriptorDacl) setDacl;
  if (!Find(advapi32, "GetTokenInformation", getTokenInformation) ||
      !Find(advapi32, "InitializeSecurityDescriptor", initializeDescriptor) ||
      !Find(advapi32, "InitializeAcl", initializeAcl) || !Find(advapi32, "AddAccessAllowedAce", addAllowed) ||
      !Find(advapi32, "GetAce", getAce) || !Find(advapi32, "SetSecurityDescriptorDacl", setDacl)) {
    error = ERROR_PROC_NOT_FOUND;
    return {};
  }
  decltype(&SetSecurityDescriptorControl) setControl;
  Find(advapi32, "SetSecurityDescriptorControl", setControl);

  HANDLE handle = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &handle)) {
    error = GetLastError();
    return {};
  }
  const THandle token(handle);
  // Room for the longest SID there is, so one call does.
  union {
    TOKEN_USER User;
    BYTE Bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } user;
  DWORD size = 0;
  if (!getTokenInformation(token.get(), TokenUser, &user, sizeof user, &size)) {
    error = GetLastError();
    return {};
  }

  const void* const sids[] = {&kLocalSystem, &kAdministrators, user.User.User.Sid};
  DWORD aclSize = sizeof(ACL);
  for (const void* sid : sids) aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + SidLength(sid);
  // One block, freed as one: the absolute descriptor, then its DACL.
  TLocalMemory<void> block;
  *block.Receive() = LocalAlloc(LMEM_FIXED, sizeof(SECURITY_DESCRIPTOR) + aclSize);
  if (!block) {
    error = ERROR_NOT_ENOUGH_MEMORY;
    return {};
  }
  const PSECURITY_DESCRIPTOR descriptor = block.Get();
  const PACL acl = reinterpret_cast<PACL>(static_cast<BYTE*>(block.Get()) + sizeof(SECURITY_DESCRIPTOR));
  bool built = initializeDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
               initializeAcl(acl, aclSize, ACL_REVISION);
  for (DWORD i = 0; built && i < 3; ++i) {
    // AddAccessAllowedAceEx, which takes the inheritance flags, came only
    // with Windows 2000: the flags are set in the entry once it is added.
    ACE_HEADER* ace = nullptr;
    built = addAllowed(acl, ACL_REVISION, FILE_ALL_ACCESS, const_cast<void*>(sids[i])) &&
            getAce(acl, i, reinterpret_cast<void**>(&ace));
    if (built) ace->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  }
  built = built && setDacl(descriptor, TRUE, acl, FALSE) &&
          (setControl == nullptr || setControl(descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
  if (!built) {
    error = GetLastError();
    return {};
  }
  return block;
}

}  // namespace vell
