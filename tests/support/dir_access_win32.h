#pragma once
// Who a directory lets in, as the system reads its DACL back. Wine keeps a
// directory's security as the Unix mode bits: what it reads back is
// SYSTEM, the owner, and an Everyone entry when others may read, so there
// it shows whether a directory was made open or closed to others.

#include <windows.h>
#include <sddl.h>

#include <string>

namespace vell::testing {

inline std::string SidText(PSID sid) {
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  const std::string result = text;
  LocalFree(text);
  return result;
}

// The user the process runs as, as a string SID; empty when unknown.
inline std::string ProcessUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
  union {
    TOKEN_USER User;
    BYTE Bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } user;
  DWORD size = 0;
  const BOOL ok = GetTokenInformation(token, TokenUser, &user, sizeof user, &size);
  CloseHandle(token);
  return ok ? SidText(user.User.User.Sid) : std::string();
}

// The DACL of a descriptor in SDDL text.
inline std::string DaclText(PSECURITY_DESCRIPTOR descriptor) {
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr))
    return "error " + std::to_string(GetLastError());
  const std::string result = text;
  LocalFree(text);
  return result;
}

struct TDirectoryAccess {
  // The DACL as read back, in SDDL text, or why it could not be read.
  std::string Dacl;
  // The entries that let in anyone but SYSTEM, the Administrators and the
  // given user, as "SID:mask" each followed by a blank; "none" when there
  // are none, "everyone" for no DACL at all, "unreadable" when it could not
  // be read.
  std::string Others;
};

inline TDirectoryAccess ReadDirectoryAccess(const std::string& path, const std::string& userSid) {
  TDirectoryAccess access;
  alignas(SECURITY_DESCRIPTOR) BYTE buffer[8192];
  DWORD size = 0;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, buffer, sizeof buffer, &size) ||
      !GetSecurityDescriptorDacl(buffer, &present, &dacl, &defaulted)) {
    access.Dacl = "error " + std::to_string(GetLastError());
    access.Others = "unreadable";
    return access;
  }
  access.Dacl = DaclText(buffer);
  if (!present || dacl == nullptr) {
    access.Others = "everyone";
    return access;
  }
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
    const std::string sid = SidText(const_cast<DWORD*>(&ace->SidStart));
    if (sid != "S-1-5-18" && sid != "S-1-5-32-544" && sid != userSid)
      access.Others += sid + ":" + std::to_string(ace->Mask) + " ";
  }
  if (access.Others.empty()) access.Others = "none";
  return access;
}

}  // namespace vell::testing
