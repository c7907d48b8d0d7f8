#include "toolkit/command/file_io.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/handles_win32.h"
#include "toolkit/command/utf16_win32.h"

namespace vell {
namespace {

[[noreturn]] void Raise(DWORD error) { throw ESystemError(WindowsErrorText(error)); }
[[noreturn]] void RaiseLastError() { Raise(GetLastError()); }

// The longest name of a file in a folder: in UTF-16 units on NTFS, FAT32
// and exFAT, in bytes on the Unix file systems under Wine.
constexpr size_t kLongestName = 255;

// ReadFile and WriteFile take a 32-bit count; a few MiB at a time is plenty.
constexpr size_t kLargestCall = 4 << 20;

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = DWORD(offset);
  at.OffsetHigh = DWORD(offset >> 32);
  return at;
}

// Opens what `path` names without reading it: a folder and a device open
// too, so that they can be told apart from a file.
HANDLE OpenToQuery(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

TFileStatus StatusOf(HANDLE file) {
  TFileStatus status;
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK) {
    status.Kind = type == FILE_TYPE_PIPE ? "a pipe" : "a device";
    return status;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) RaiseLastError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) status.Kind = "a directory";
  status.Size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  status.Identity = {info.dwVolumeSerialNumber, uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  return status;
}

}  // namespace

TSystemFile::~TSystemFile() {
  if (Handle) CloseHandle(Handle);
}

void TSystemFile::OpenToRead(const std::string& path) {
  // Others may keep the file open, even for writing, as long as they let
  // it be read.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) RaiseLastError();
  Handle = file;
}

std::string TSystemFile::CreateUnique(const std::string& base) {
  std::wstring wideBase = WideFromUtf8(base);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".%lx-%lx.tmp", GetCurrentProcessId(), (GetTickCount() + attempt) & 0xFFFFFF);
    const size_t suffixLength = strlen(suffix);
    // A name may have 255 UTF-16 units on Windows, and 255 bytes of UTF-8
    // where Wine keeps it on a Unix file system: the temporary name fits
    // wherever the final one does, with as much of that name cut off as
    // it needs.
    const size_t nameStart = wideBase.find_last_of(L"\\/:") + 1;
    size_t units = wideBase.size() - nameStart, bytes = Utf8FromWide(wideBase.substr(nameStart)).size();
    while (units > suffixLength && (units + suffixLength > kLongestName || bytes + suffixLength > kLongestName)) {
      const size_t length = wideBase.size() >= 2 && IS_LOW_SURROGATE(wideBase.back()) ? 2 : 1;
      bytes -= Utf8FromWide(wideBase.substr(wideBase.size() - length)).size();
      units -= length;
      wideBase.resize(wideBase.size() - length);
    }
    const std::wstring path = wideBase + std::wstring(suffix, suffix + suffixLength);
    // Shared for deletion only: a Ctrl-C removes it while it is open.
    const HANDLE file = CreateFileW(ExtendedPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      Handle = file;
      return Utf8FromWide(path);
    }
    if (GetLastError() != ERROR_FILE_EXISTS) RaiseLastError();
  }
  Raise(ERROR_FILE_EXISTS);
}

TFileStatus TSystemFile::Status() const { return StatusOf(Handle); }

size_t TSystemFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!ReadFile(Handle, out + done, DWORD(std::min(kLargestCall, size - done)), &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      RaiseLastError();
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

void TSystemFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!WriteFile(Handle, bytes + done, DWORD(std::min(kLargestCall, size - done)), &n, &at)) RaiseLastError();
    if (n == 0) Raise(ERROR_DISK_FULL);
    done += n;
  }
}

void TSystemFile::Finish(bool) {
  if (!FlushFileBuffers(Handle)) RaiseLastError();
}

void TSystemFile::Close() {
  if (Handle && !CloseHandle(std::exchange(Handle, nullptr))) RaiseLastError();
}

bool QueryPath(const std::string& path, TFileStatus& status) {
  const THandle file(OpenToQuery(WidePath(path)));
  if (!file) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    Raise(error);
  }
  status = StatusOf(file.get());
  return true;
}

std::string FollowLinks(const std::string& path) { return path; }

void RenameOver(const std::string& from, const std::string& to) {
  const std::wstring source = WidePath(from), target = WidePath(to);
  DWORD error = 0;
  const TAttemptResult result = RetryWhileHeld(
      [&] {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
          return arDone;
        error = GetLastError();
        // A virus scanner or an indexer that has the old file open, or the
        // new one just written, lets go of it in a moment.
        return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION
                   ? arHeld
                   : arFailed;
      },
      [](unsigned milliseconds) { Sleep(milliseconds); });
  if (result != arDone) Raise(error);
}

void RemoveFile(const std::string& path) { DeleteFileW(WidePath(path).c_str()); }

}  // namespace vell
