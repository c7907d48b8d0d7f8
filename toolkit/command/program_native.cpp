#include "toolkit/command/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <streambuf>

namespace vell {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

namespace {

// std::cout's buffer: the C library's stdout forgets why a write failed
// once its error flag is set, and a long report fails in its middle.
class TDescriptorBuffer : public std::streambuf {
 public:
  // `failure`: the reason every write fails from the start, or 0.
  TDescriptorBuffer(int descriptor, int failure) : Descriptor(descriptor), FirstError(failure) {
    setp(Buffer, Buffer + sizeof Buffer);
  }

  int Failure() const { return FirstError; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) sputc(char(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  // Writes what is buffered; false, with the reason kept, when a write
  // fails (what is left is dropped: nothing after it could follow it).
  bool Drain() {
    const char* data = pbase();
    size_t size = size_t(pptr() - pbase());
    setp(Buffer, Buffer + sizeof Buffer);
    while (size > 0 && FirstError == 0) {
      const ssize_t n = write(Descriptor, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        FirstError = n < 0 ? errno : ENOSPC;
        break;
      }
      data += n;
      size -= size_t(n);
    }
    return FirstError == 0;
  }

  int Descriptor;
  int FirstError;
  char Buffer[64 * 1024];
};

TDescriptorBuffer* OutputBuffer = nullptr;

}  // namespace

void PrepareStandardStreams() {
  if (OutputBuffer) return;
  // A standard descriptor that was closed (">&-") would be the next file
  // opened, and what is printed would land in the setup being written:
  // /dev/null holds its place. Printing to a closed stdout still fails.
  bool outputClosed = false;
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) != descriptor) std::_Exit(1);
    outputClosed |= descriptor == STDOUT_FILENO;
  }
  std::cout.flush();
  // Lives until the process ends: the streams are flushed after every
  // static object of ours is gone.
  OutputBuffer = new TDescriptorBuffer(STDOUT_FILENO, outputClosed ? EBADF : 0);
  std::cout.rdbuf(OutputBuffer);
}

std::string StandardOutputFailure() {
  return OutputBuffer && OutputBuffer->Failure() ? std::strerror(OutputBuffer->Failure()) : "";
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string RunningExecutablePath() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : exe.string();
}

}  // namespace vell
