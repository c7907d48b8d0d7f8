/*
 * Writes the output file on POSIX. The target is resolved by following symbolic links with lstat
 * and readlink, and it is refused when it is not a regular file or shares a device and inode with
 * an input. The bytes go into a mkostemp file beside the target, written with pwrite at explicit
 * offsets and buffered as in Append. Commit sets the permissions from the umask, syncs, closes and
 * renames over the target. The destructor closes the descriptor and unlinks the temporary file
 * unless Commit has cleared its path.
 */
#include "toolkit/command/command_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "toolkit/command/file_io.h"
#include "toolkit/pe/build_error.h"

namespace vell {
namespace {

constexpr size_t kBufferSize = 1 << 20;
constexpr int kMostLinks = 40;  // as the kernel follows them

std::string Reason(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
  // Only the last '/' matters: "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that `path` names once every symbolic link is followed; it
// need not exist. `st` receives its status when it does.
std::string FollowLinks(const std::string& path, bool& exists, struct stat& st) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    // lstat rather than stat, so a link is seen as a link and followed here one step at a time.
    if (lstat(target.c_str(), &st) != 0) {
      const int error = errno;
      // A missing file ends the walk as a new output; any other error, such as a folder that
      // cannot be searched, is a fault.
      if (error != ENOENT) throw EBuildError("cannot write the setup to " + path + ": " + Reason(error));
      exists = false;
      return target;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return target;
    }
    // Checked only when the current entry is still a link. A chain of 40 links resolves; a 41st
    // raises.
    if (hops == kMostLinks)
      throw EBuildError("cannot write the setup to " + path + ": too many levels of symbolic links");
    std::string link(4096, '\0');
    const ssize_t n = readlink(target.c_str(), &link[0], link.size());
    // readlink does not terminate its text, and a result that fills the whole buffer may be cut
    // off, so it is treated as too long.
    if (n < 0 || size_t(n) == link.size()) {
      const int error = n < 0 ? errno : ENAMETOOLONG;
      throw EBuildError("cannot write the setup to " + path + ": " + Reason(error));
    }
    link.resize(size_t(n));
    // A relative link is resolved against the folder that holds the link: "out/setup" linking to
    // "real" leads to "out/real".
    target = link[0] == '/' ? link : FolderOf(target) + "/" + link;
  }
}

}  // namespace

TOutputFile::TOutputFile(const std::string& path, const std::vector<const TInputFile*>& inputs) {
  bool exists = false;
  struct stat st;
  TargetPath = FollowLinks(path, exists, st);
  const std::string shown = TargetPath == path ? path : path + " (" + TargetPath + ")";
  // A link whose end does not exist passes this check, and the output is then created at the
  // link's end.
  if (exists && !S_ISREG(st.st_mode))
    throw EBuildError("cannot write the setup to " + shown + ": it is " + FileKindText(st.st_mode) +
                      "; give the path of a file");
  if (exists) {
    for (const TInputFile* input : inputs)
      if (uint64_t(st.st_dev) == input->Device() && uint64_t(st.st_ino) == input->Inode())
        throw EBuildError("cannot write the setup to " + shown + ": it is " + input->Named() +
                          "; vellpack does not overwrite its inputs");
  }

  // mkostemp replaces the six X's with a unique suffix. The file is created in the target's own
  // folder, so the later rename stays within one file system.
  TempPath = TargetPath + ".XXXXXX";
  TSignalBlock block;
  Fd = mkostemp(&TempPath[0], O_CLOEXEC);
  if (Fd < 0) {
    const int error = errno;
    // Cleared so the destructor has nothing to unlink.
    TempPath.clear();
    throw EBuildError("cannot create a file in " + FolderOf(TargetPath) + " to write " + shown + ": " + Reason(error));
  }
  SignalCleanup.Register(TempPath);
  Pending.reserve(kBufferSize);
}

TOutputFile::~TOutputFile() {
  if (Fd >= 0) close(Fd);
  if (TempPath.empty()) return;
  TSignalBlock block;
  unlink(TempPath.c_str());
  SignalCleanup.Forget();
}

void TOutputFile::Fail(int error) const {
  throw EBuildError("cannot write " + TargetPath + ": " + Reason(error));
}

void TOutputFile::WriteAll(const char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t n = pwrite(Fd, data, size, off_t(offset));
    // An interrupted write is retried, and a short write continues from where it stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(errno);
    // A write that returns zero bytes would repeat forever, so it is reported as a full disk.
    if (n == 0) Fail(ENOSPC);
    data += n;
    size -= size_t(n);
    offset += uint64_t(n);
  }
}

void TOutputFile::Flush() {
  WriteAll(Pending.data(), Pending.size(), Written);
  Written += Pending.size();
  Pending.clear();
}

void TOutputFile::Append(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  if (Pending.size() + size > kBufferSize) Flush();
  if (size >= kBufferSize) {
    WriteAll(bytes, size, Written);
    Written += size;
    return;
  }
  Pending.append(bytes, size);
}

void TOutputFile::Overwrite(uint64_t offset, const void* data, size_t size) {
  Flush();
  WriteAll(static_cast<const char*>(data), size, offset);
}

void TOutputFile::Commit() {
  Flush();
  // mkstemp makes the file private; an executable is for everyone to run.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(Fd, 0777 & ~mask) != 0 || fsync(Fd) != 0) Fail(errno);
  const int fd = Fd;
  // The descriptor is marked closed before close runs, so the destructor never closes it a second
  // time.
  Fd = -1;
  if (close(fd) != 0) Fail(errno);
  TSignalBlock block;
  // rename replaces the target in one step, so an existing file there is never seen half written.
  if (std::rename(TempPath.c_str(), TargetPath.c_str()) != 0) {
    const int error = errno;
    throw EBuildError("cannot rename " + TempPath + " to " + TargetPath + ": " + Reason(error));
  }
  // Cleared so the destructor keeps the renamed file.
  TempPath.clear();
  SignalCleanup.Forget();
}

}  // namespace vell
