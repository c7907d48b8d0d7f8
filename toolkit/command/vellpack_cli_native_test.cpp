// What only the host has: FIFOs, symbolic links, signals, file size
// limits, and the JSON library. The rest of the command line's tests run on both systems
// (vellpack_cli_test.cpp).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/command/vellpack_cli_fixture.h"

namespace vell {
namespace {

// The JSON report keeps the exit status.
TEST_F(VellpackCli, InspectJsonKeepsTheExitStatus) {
  ASSERT_EQ(Vellpack(BuildArgs()).Status, kExitOk);
  std::string bytes = Read("setup.exe");
  bytes.pop_back();
  Write("short.exe", bytes);
  for (const char* name : {"setup.exe", "short.exe"}) {
    const TRun json = Vellpack({"inspect", "--json", Path(name)});
    const bool accepted = std::string(name) == "setup.exe";
    EXPECT_EQ(json.Status, accepted ? kExitOk : kExitFailure);
    const nlohmann::json doc = nlohmann::json::parse(json.Out);
    EXPECT_EQ(doc["file"], Path(name));
    EXPECT_EQ(doc["verdict"]["accepted"], accepted);
  }
}

TEST_F(VellpackCli, RefusesFifosAndInputsBehindLinks) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_symlink(Path("data.bin"), Path("link-to-data"));
  Write("setup.exe", "old contents");
  ExpectRefused({
      {With({{"--file-data", Path("fifo")}}), kExitFailure, "it is a FIFO, not a file"},
      {With({{"-o", Path("fifo")}}), kExitFailure, "it is a FIFO; give the path of a file"},
      {With({{"-o", Path("link-to-data")}}), kExitFailure,
       Path("link-to-data") + " (" + Path("data.bin") + "): it is the file data"},
  });
}

// A symbolic link as the output is followed, and the file it names is
// replaced: the link stays a link.
TEST_F(VellpackCli, ReplacesTheFileALinkNames) {
  fs::create_directory(Path("release"));
  Write("release/setup.exe", "old");
  fs::create_symlink("release/setup.exe", Path("latest.exe"));
  const TRun r = Vellpack(With({{"-o", Path("latest.exe")}}));
  ASSERT_EQ(r.Status, kExitOk) << r.Err;
  EXPECT_TRUE(fs::is_symlink(Path("latest.exe")));
  EXPECT_EQ(Vellpack({"inspect", "-q", Path("release/setup.exe")}).Status, kExitOk);
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Path("release")), {}).size(), 1u);
}

// The temporary file is private while it is written; what replaces the
// output has the permissions of any new file, the setup runnable.
TEST_F(VellpackCli, OutputsHaveTheUsersPermissions) {
  const mode_t mask = umask(022);
  std::vector<std::string> args = BuildArgs();
  args.insert(args.end(), {"--depfile", Path("setup.d")});
  const TRun r = Vellpack(args);
  umask(mask);
  ASSERT_EQ(r.Status, kExitOk) << r.Err;
  for (const auto& [name, mode] : {std::pair<const char*, mode_t>{"setup.exe", 0755}, {"setup.d", 0644}}) {
    struct stat st;
    ASSERT_EQ(stat(Path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode) << name;
  }
}

// Runs `args` in a child process, calls `inChild` there first, and
// `whileWriting` with the child's id once its temporary output exists.
// Returns the child's wait status; `err` receives what it wrote to stderr
// if it ended by itself.
int RunInChild(const fs::path& dir, const std::vector<std::string>& args, const std::function<void()>& inChild,
               const std::function<void(pid_t)>& whileWriting, std::string* err = nullptr) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    inChild();
    std::ostringstream out, errText;
    const int status = RunVellpack(args, out, errText);
    const std::string text = errText.str();
    (void)!write(pipeFds[1], text.data(), text.size());
    _exit(status);
  }
  close(pipeFds[1]);
  if (child < 0) return -1;
  for (int i = 0; i < 3000 && whileWriting; ++i) {
    bool writing = false;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      writing |= e.path().filename().string().rfind("setup.exe.", 0) == 0;
    if (writing) {
      whileWriting(child);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int status = 0;
  waitpid(child, &status, 0);
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    if (err) err->append(buffer, size_t(n));
  close(pipeFds[0]);
  return status;
}

// SIGINT, SIGTERM and SIGHUP during a long build remove the temporary file
// and end vellpack by the same signal; a write that fails removes it too.
TEST_F(VellpackCli, InterruptedBuildsLeaveNothingBehind) {
  {
    std::ofstream(Path("large.bin"));
    fs::resize_file(Path("large.bin"), uint64_t(1) << 30);
  }
  const std::vector<std::string> args = With({{"--file-data", Path("large.bin")}});
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const auto before = Snapshot();
    bool signalled = false;
    const int status = RunInChild(Dir, args, [] {}, [&](pid_t child) {
      signalled = true;
      kill(child, signal);
    });
    EXPECT_TRUE(signalled);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(Snapshot(), before);
  }

  // A file size limit makes a write fail part of the way.
  const auto before = Snapshot();
  std::string err;
  const int status = RunInChild(
      Dir, args,
      [] {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
      },
      {}, &err);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitFailure) << status;
  EXPECT_EQ(err, "vellpack: cannot write " + Path("setup.exe") + ": File too large\n");
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace vell
