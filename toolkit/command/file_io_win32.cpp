#include "toolkit/command/file_io.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "toolkit/command/utf16_win32.h"
#include "toolkit/pe/build_error.h"

namespace vell {
namespace {

class THandle {
 public:
  explicit THandle(HANDLE handle) : Handle(handle) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  bool Valid() const { return Handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return Handle; }
  void Reset(HANDLE handle) {
    Close();
    Handle = handle;
  }
  // Closes now; false (with the error left for GetLastError) when that
  // fails, which for a written file can mean its data did not reach it.
  bool Close() {
    const HANDLE h = Handle;
    Handle = INVALID_HANDLE_VALUE;
    return h == INVALID_HANDLE_VALUE || CloseHandle(h);
  }

 private:
  HANDLE Handle;
};

// Opens what `path` names without reading it: a folder and a device open
// too, so that they can be told apart from a file.
HANDLE OpenToQuery(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Why an open `file` is not a regular file, or "" when it is one.
std::string NotARegularFile(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return "it is a device";
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return "it is a folder";
  return "";
}

// Which file an open handle is, under any of its names: the volume's serial
// number and the file's index on it.
struct TFileIdentity {
  DWORD Volume = 0;
  uint64_t Index = 0;
  bool operator==(const TFileIdentity& o) const { return Volume == o.Volume && Index == o.Index; }
};

bool IdentityOf(HANDLE file, TFileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  identity.Volume = info.dwVolumeSerialNumber;
  identity.Index = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return true;
}

// The one temporary output that a Ctrl-C, a Ctrl-Break or the closing of
// the console removes before the process ends. The console's handler runs
// on a thread of its own, so the path is set and cleared under the lock,
// and the handler keeps the lock: the file can no longer be renamed into
// place once it is removed.
SRWLOCK TempLock = SRWLOCK_INIT;
const std::wstring* TempPath = nullptr;

BOOL WINAPI RemoveTempOnBreak(DWORD) {
  AcquireSRWLockExclusive(&TempLock);
  // The file is open with FILE_SHARE_DELETE: it goes when the process's
  // handle to it is closed as the process ends.
  if (TempPath) DeleteFileW(TempPath->c_str());
  // The exit code that the system's own handler gives, which says what
  // happened (Wine's gives 0).
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

class TTempFile {
 public:
  // Creates a new file in the folder of `path` and registers it with the
  // console handler, both under the lock.
  explicit TTempFile(const std::string& path) : Handle(INVALID_HANDLE_VALUE) {
    const std::wstring base = WideFromUtf8(path);
    AcquireSRWLockExclusive(&TempLock);
    // The handler first: a Ctrl-C as soon as the file exists finds it.
    SetConsoleCtrlHandler(RemoveTempOnBreak, TRUE);
    DWORD error = 0;
    for (unsigned attempt = 0; attempt < 100 && !Handle.Valid(); ++attempt) {
      char suffix[32];
      snprintf(suffix, sizeof suffix, ".%lx-%lx.tmp", GetCurrentProcessId(), (GetTickCount() + attempt) & 0xFFFFFF);
      Utf8Path = path + suffix;
      Path = base + std::wstring(suffix, suffix + strlen(suffix));
      Handle.Reset(CreateFileW(Path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
      error = GetLastError();
      if (!Handle.Valid() && error != ERROR_FILE_EXISTS) break;
    }
    if (Handle.Valid()) TempPath = &Path;
    else SetConsoleCtrlHandler(RemoveTempOnBreak, FALSE);
    ReleaseSRWLockExclusive(&TempLock);
    if (!Handle.Valid()) throw EBuildError("cannot create a file beside " + path + ": " + WindowsErrorText(error));
  }

  // Removes the file unless it was renamed into place.
  ~TTempFile() {
    Handle.Close();
    if (!Path.empty()) DeleteFileW(Path.c_str());
    Forget();
  }

  void Write(std::string_view bytes) {
    // WriteFile takes a 32-bit count; a few MiB at a time is plenty.
    constexpr size_t kChunk = 4 << 20;
    for (size_t done = 0; done < bytes.size();) {
      const DWORD chunk = DWORD(std::min(kChunk, bytes.size() - done));
      DWORD written = 0;
      if (!WriteFile(Handle.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) Fail("write");
      done += written;
    }
    if (!FlushFileBuffers(Handle.Get())) Fail("write");
    if (!Handle.Close()) Fail("write");
  }

  void RenameTo(const std::string& path) {
    const std::wstring target = WideFromUtf8(path);
    AcquireSRWLockExclusive(&TempLock);
    const BOOL moved = MoveFileExW(Path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const DWORD error = GetLastError();
    if (moved) Path.clear();
    ReleaseSRWLockExclusive(&TempLock);
    if (!moved) throw EBuildError("cannot rename " + Utf8Path + " to " + path + ": " + WindowsErrorText(error));
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    const DWORD error = GetLastError();
    throw EBuildError(std::string("cannot ") + what + " " + Utf8Path + ": " + WindowsErrorText(error));
  }

  void Forget() {
    AcquireSRWLockExclusive(&TempLock);
    if (TempPath == &Path) {
      TempPath = nullptr;
      SetConsoleCtrlHandler(RemoveTempOnBreak, FALSE);
    }
    ReleaseSRWLockExclusive(&TempLock);
  }

  THandle Handle;
  std::wstring Path;
  std::string Utf8Path;
};

}  // namespace

std::string ReadInputFile(const std::string& path, const std::string& what) {
  const std::wstring wide = WideFromUtf8(path);
  // Others may keep the file open, even for writing, as long as they let
  // it be read.
  THandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const DWORD openError = GetLastError();
  const std::string named = "the " + what + " " + path;
  if (!file.Valid()) throw EBuildError("cannot read " + named + ": " + WindowsErrorText(openError));
  const std::string notRegular = NotARegularFile(file.Get());
  if (!notRegular.empty()) throw EBuildError("cannot read " + named + ": " + notRegular);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) {
    const DWORD error = GetLastError();
    throw EBuildError("cannot read " + named + ": " + WindowsErrorText(error));
  }
  std::string contents;
  contents.reserve(size_t(size.QuadPart));
  char buffer[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) {
      const DWORD error = GetLastError();
      throw EBuildError("cannot read " + named + ": " + WindowsErrorText(error));
    }
    if (n == 0) break;
    contents.append(buffer, n);
  }
  return contents;
}

void WriteFileReplacing(const std::string& path, std::string_view bytes, const std::vector<std::string>& inputs) {
  {
    THandle existing(OpenToQuery(WideFromUtf8(path)));
    TFileIdentity output;
    if (existing.Valid()) {
      const std::string notRegular = NotARegularFile(existing.Get());
      if (!notRegular.empty()) throw EBuildError("the output " + path + " exists and is not a regular file: " + notRegular);
      if (IdentityOf(existing.Get(), output)) {
        for (const std::string& in : inputs) {
          THandle input(OpenToQuery(WideFromUtf8(in)));
          TFileIdentity identity;
          if (input.Valid() && IdentityOf(input.Get(), identity) && identity == output)
            throw EBuildError("the output " + path + " is the same file as the input " + in);
        }
      }
    }
  }
  TTempFile temp(path);
  temp.Write(bytes);
  temp.RenameTo(path);
}

}  // namespace vell
