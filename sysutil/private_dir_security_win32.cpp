#include <windows.h>
#include <sddl.h>

#include <string>

#include "sysutil/private_dir_security_win32.h"

namespace vell {

namespace {

// The process token, closed when it goes.
class TProcessToken {
 public:
  explicit TProcessToken(HANDLE handle) : Handle(handle) {}
  ~TProcessToken() { CloseHandle(Handle); }
  TProcessToken(const TProcessToken&) = delete;
  TProcessToken& operator=(const TProcessToken&) = delete;
  HANDLE Get() const { return Handle; }

 private:
  HANDLE Handle;
};

template <typename TFunction>
TFunction Find(const TProcLookup& lookup, const char* name) {
  return reinterpret_cast<TFunction>(lookup(name));
}

}  // namespace

void* Advapi32Function(const char* name) {
  // Loaded with the process: OpenProcessToken is imported from it.
  const HMODULE advapi32 = GetModuleHandleA("advapi32.dll");
  if (advapi32 == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(advapi32, name));
}

TLocalMemory<void> BuildPrivateDirectorySecurity(const TProcLookup& advapi32, uint32_t& error) {
  // Looked up rather than imported: an import missing on the older
  // platform would keep the loader from starting there at all.
  const auto getTokenInformation = Find<decltype(&GetTokenInformation)>(advapi32, "GetTokenInformation");
  const auto sidToText = Find<decltype(&ConvertSidToStringSidA)>(advapi32, "ConvertSidToStringSidA");
  const auto textToDescriptor = Find<decltype(&ConvertStringSecurityDescriptorToSecurityDescriptorA)>(
      advapi32, "ConvertStringSecurityDescriptorToSecurityDescriptorA");
  if (getTokenInformation == nullptr || sidToText == nullptr || textToDescriptor == nullptr) {
    error = ERROR_PROC_NOT_FOUND;
    return {};
  }

  HANDLE handle = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &handle)) {
    error = GetLastError();
    return {};
  }
  const TProcessToken token(handle);
  // Room for the longest SID there is, so one call does.
  union {
    TOKEN_USER User;
    BYTE Bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } user;
  DWORD size = 0;
  if (!getTokenInformation(token.Get(), TokenUser, &user, sizeof user, &size)) {
    error = GetLastError();
    return {};
  }
  TLocalMemory<char> sid;
  if (!sidToText(user.User.User.Sid, sid.Receive())) {
    error = GetLastError();
    return {};
  }

  const std::string sddl = std::string("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;") + sid.Get() + ")";
  TLocalMemory<void> descriptor;
  if (!textToDescriptor(sddl.c_str(), SDDL_REVISION_1, descriptor.Receive(), nullptr)) {
    error = GetLastError();
    return {};
  }
  return descriptor;
}

}  // namespace vell
