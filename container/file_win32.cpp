/*
 * TFile maps the portable open enums onto CreateFileA arguments and wraps each Win32 call, raising
 * EFileError with the last error on failure. Positions and sizes come back as two 32-bit halves
 * that Combine joins. Clearing the last error beforehand lets it tell a real all-ones low half
 * from a failure.
 */
#include "container/file_win32.h"

#include <windows.h>

namespace vell {
namespace {

// These tables are indexed by the enum values, so their order must follow the enum declarations in
// file.h.
const DWORD kDisposition[] = {CREATE_ALWAYS, CREATE_NEW, OPEN_EXISTING, OPEN_ALWAYS,
                              TRUNCATE_EXISTING};
const DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
const DWORD kShare[] = {0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE};

// SetFilePointer and GetFileSize return 0xFFFFFFFF as low half both on
// failure and for a real value; only a non-zero last error tells them apart.
uint64_t Combine(DWORD low, DWORD high) {
  if (low == INVALID_SET_FILE_POINTER) {
    const DWORD error = GetLastError();
    if (error != NO_ERROR) TCustomFile::RaiseFileError(error);
  }
  return uint64_t(high) << 32 | low;
}

}  // namespace

void TCustomFile::RaiseLastFileError() { RaiseFileError(GetLastError()); }

TFile::TFile(const std::string& fileName, TFileDisposition disposition, TFileAccessMode access,
             TFileShareMode share)
    : FHandle(OpenHandle(fileName, disposition, access, share)) {
  if (!FHandle) RaiseLastFileError();
}

HANDLE TFile::OpenHandle(const std::string& fileName, TFileDisposition disposition,
                         TFileAccessMode access, TFileShareMode share) {
  return CreateFileA(fileName.c_str(), kAccess[access], kShare[share], nullptr,
                     kDisposition[disposition], FILE_ATTRIBUTE_NORMAL, nullptr);
}

uint64_t TFile::QueryPosition() {
  LONG high = 0;
  // Cleared first so that an all-ones low half is not raised as a failure because of a stale error
  // from an earlier call.
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(FHandle.get(), 0, &high, FILE_CURRENT);
  return Combine(low, DWORD(high));
}

uint64_t TFile::QuerySize() {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(FHandle.get(), &high);
  return Combine(low, high);
}

void TFile::SeekTo(uint64_t position) {
  // Splits the position into halves: 0x1FFFFFFFF gives high 1 and low 0xFFFFFFFF. Combine then
  // accepts that low half because the error stays clear.
  LONG high = LONG(position >> 32);
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(FHandle.get(), LONG(uint32_t(position)), &high, FILE_BEGIN);
  Combine(low, DWORD(high));
}

uint32_t TFile::Read(void* buffer, uint32_t count) {
  DWORD done = 0;
  if (!ReadFile(FHandle.get(), buffer, count, &done, nullptr)) RaiseLastFileError();
  return done;
}

void TFile::Write(const void* buffer, uint32_t count) {
  DWORD done = 0;
  if (!WriteFile(FHandle.get(), buffer, count, &done, nullptr)) RaiseLastFileError();
  // A call that succeeds but writes fewer bytes than asked raises code 29 instead.
  if (done != count) RaiseFileError(kErrorWriteFault);
}

void TFile::TruncateAtPosition() {
  if (!SetEndOfFile(FHandle.get())) RaiseLastFileError();
}

}  // namespace vell
