#include "toolkit/command/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "toolkit/pe/build_error.h"

namespace vell {
namespace {

std::string Reason() { return std::strerror(errno); }

// Removes the temporary file unless it was renamed into place.
class TTempFile {
 public:
  explicit TTempFile(std::string path) : Path(std::move(path)) {}
  ~TTempFile() {
    if (!Path.empty()) std::remove(Path.c_str());
  }
  void Release() { Path.clear(); }

 private:
  std::string Path;
};

}  // namespace

std::string ReadInputFile(const std::string& path, const std::string& what) {
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EBuildError("cannot read the " + what + " " + path + ": " + Reason());
  // A folder opens as a stream too, and reads as nothing.
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw EBuildError("cannot read the " + what + " " + path + ": " +
                      (S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file"));
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) throw EBuildError("cannot read the " + what + " " + path + ": " + Reason());
  return contents.str();
}

void WriteFileReplacing(const std::string& path, std::string_view bytes, const std::vector<std::string>& inputs) {
  struct stat output;
  if (stat(path.c_str(), &output) == 0) {
    if (!S_ISREG(output.st_mode)) throw EBuildError("the output " + path + " exists and is not a regular file");
    struct stat input;
    for (const std::string& in : inputs)
      if (stat(in.c_str(), &input) == 0 && input.st_dev == output.st_dev && input.st_ino == output.st_ino)
        throw EBuildError("the output " + path + " is the same file as the input " + in);
  }
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) throw EBuildError("cannot create a file beside " + path + ": " + Reason());
  TTempFile guard(temp);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = Reason();
      close(fd);
      throw EBuildError("cannot write " + temp + ": " + reason);
    }
    done += size_t(n);
  }
  // mkstemp makes the file private; an executable is for everyone to run.
  const mode_t mask = umask(0);
  umask(mask);
  const bool written = fchmod(fd, 0777 & ~mask) == 0 && fsync(fd) == 0;
  const std::string reason = written ? "" : Reason();
  if (close(fd) != 0 || !written) throw EBuildError("cannot write " + temp + ": " + (written ? Reason() : reason));
  if (std::rename(temp.c_str(), path.c_str()) != 0)
    throw EBuildError("cannot rename " + temp + " to " + path + ": " + Reason());
  guard.Release();
}

}  // namespace vell
