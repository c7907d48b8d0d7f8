/*
 * Provides the POSIX side of the toolkit's file access, turning every failed call into an
 * ESystemError that carries strerror's text. TSystemFile holds one descriptor: it is opened to
 * read a path, or created under a unique temporary name next to a final path. Reads and writes
 * then go at explicit offsets and retry on EINTR, Finish sets the final mode and syncs, and Close
 * reports a failed close. The free functions query a path, follow symbolic links, rename one file
 * over another and remove a file.
 */
#include "toolkit/command/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vell {
namespace {

constexpr int kMostLinks = 40;  // as the kernel follows them

[[noreturn]] void Raise(int error) { throw ESystemError(std::strerror(error)); }
[[noreturn]] void RaiseErrno() { Raise(errno); }

TFileStatus StatusOf(const struct stat& st) {
  TFileStatus status;
  // An empty Kind marks a regular file; any other kind is a phrase that fits in an error message.
  status.Kind = S_ISREG(st.st_mode)    ? ""
                : S_ISDIR(st.st_mode)  ? "a directory"
                : S_ISCHR(st.st_mode)  ? "a character device"
                : S_ISBLK(st.st_mode)  ? "a block device"
                : S_ISFIFO(st.st_mode) ? "a pipe"
                : S_ISSOCK(st.st_mode) ? "a socket"
                                       : "not a regular file";
  status.Size = uint64_t(st.st_size);
  // Device and inode together tell whether two paths name the same file.
  status.Identity = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return status;
}

// For example "a/b" gives "a", "b" gives "." and "/b" gives "/".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

TSystemFile::~TSystemFile() = default;

void TSystemFile::OpenToRead(const std::string& path) {
  // Non-blocking, so that opening a FIFO does not wait for a writer before
  // it can be refused; reads block again.
  Descriptor = TFileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!Descriptor) RaiseErrno();
  fcntl(Descriptor.get(), F_SETFL, fcntl(Descriptor.get(), F_GETFL) & ~O_NONBLOCK);
}

std::string TSystemFile::CreateUnique(const std::string& base) {
  constexpr char kSuffix[] = ".XXXXXX";
  constexpr size_t kSuffixLength = sizeof kSuffix - 1;
  std::string path = base + kSuffix;
  Descriptor = TFileDescriptor(mkostemp(&path[0], O_CLOEXEC));
  // With no slash, npos + 1 wraps to 0, so the whole of base counts as the name.
  const size_t nameLength = base.size() - (base.rfind('/') + 1);
  if (!Descriptor && errno == ENAMETOOLONG && nameLength > kSuffixLength) {
    // The final name fits its folder and the suffix made it too long: the
    // temporary name is then as long as the final one, its end cut off
    // (at a character's start, so that it stays UTF-8 for messages).
    size_t cut = base.size() - kSuffixLength;
    while ((uint8_t(base[cut]) & 0xC0) == 0x80) --cut;
    path = base.substr(0, cut) + kSuffix;
    Descriptor = TFileDescriptor(mkostemp(&path[0], O_CLOEXEC));
  }
  if (!Descriptor) RaiseErrno();
  return path;
}

TFileStatus TSystemFile::Status() const {
  struct stat st;
  if (fstat(Descriptor.get(), &st) != 0) RaiseErrno();
  return StatusOf(st);
}

size_t TSystemFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t n = pread(Descriptor.get(), out + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseErrno();
    // End of file: the count returned is then below size, and the caller decides what that means.
    if (n == 0) break;
    done += size_t(n);
  }
  return done;
}

void TSystemFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(Descriptor.get(), bytes, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseErrno();
    // A write of zero bytes would repeat forever, so it is reported as a full disk.
    if (n == 0) Raise(ENOSPC);
    bytes += n;
    size -= size_t(n);
    offset += uint64_t(n);
  }
}

void TSystemFile::Finish(bool executable) {
  // mkstemp makes the file private; a setup is for everyone to run.
  const mode_t mask = umask(0);
  umask(mask);
  // With umask 022, for example, this gives 0755 for an executable and 0644 otherwise.
  if (fchmod(Descriptor.get(), (executable ? 0777 : 0666) & ~mask) != 0 || fsync(Descriptor.get()) != 0)
    RaiseErrno();
}

void TSystemFile::Close() {
  if (Descriptor.Close() != 0) RaiseErrno();
}

bool QueryPath(const std::string& path, TFileStatus& status) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // A missing path is an answer, not an error; any other failure raises.
    if (errno == ENOENT) return false;
    RaiseErrno();
  }
  status = StatusOf(st);
  return true;
}

std::string FollowLinks(const std::string& path) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) return target;
      RaiseErrno();
    }
    if (!S_ISLNK(st.st_mode)) return target;
    if (hops == kMostLinks) Raise(ELOOP);
    std::string link(4096, '\0');
    const ssize_t n = readlink(target.c_str(), &link[0], link.size());
    if (n < 0) RaiseErrno();
    // A result that fills the buffer may be truncated, so it is refused.
    if (size_t(n) == link.size()) Raise(ENAMETOOLONG);
    link.resize(size_t(n));
    // A relative link is resolved against the folder of the link itself, so "/a/b" pointing to "c"
    // becomes "/a/c".
    target = link[0] == '/' ? link : FolderOf(target) + "/" + link;
  }
}

void RenameOver(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) RaiseErrno();
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

}  // namespace vell
