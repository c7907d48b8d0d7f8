// What only the host has: FIFOs, symbolic links, signals, file size
// limits, and the JSON library. The rest of the command line's tests run on both systems
// (vellpack_cli_test.cpp).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/command/program.h"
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

// Pipes and sockets, named or given as /dev/fd/N (as a shell's <(...)
// does), are refused as what they are.
TEST_F(VellpackCli, RefusesPipesSocketsAndInputsBehindLinks) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const std::string readEnd = "/dev/fd/" + std::to_string(pipeFds[0]);
  const std::string writeEnd = "/dev/fd/" + std::to_string(pipeFds[1]);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink(Path("data.bin"), Path("link-to-data"));
  Write("setup.exe", "old contents");
  ExpectRefused({
      {With({{"--file-data", Path("fifo")}}), kExitFailure, "it is a pipe, not a file"},
      {With({{"-o", Path("fifo")}}), kExitFailure, "it is a pipe; give the path of a file"},
      {With({{"--file-data", readEnd}}), kExitFailure,
       "cannot read the file data " + readEnd + ": it is a pipe, not a file"},
      {With({{"-o", writeEnd}}), kExitFailure,
       "cannot write the setup to " + writeEnd + ": it is a pipe; give the path of a file"},
      {With({{"--file-data", socketPath}}), kExitFailure,
       "cannot read the file data " + socketPath + ": it is a socket, not a file"},
      {With({{"-o", socketPath}}), kExitFailure,
       "cannot write the setup to " + socketPath + ": it is a socket; give the path of a file"},
      {With({{"-o", Path("link-to-data")}}), kExitFailure,
       Path("link-to-data") + " (" + Path("data.bin") + "): it is the file data"},
  });
  for (const int fd : {pipeFds[0], pipeFds[1], listener}) close(fd);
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

// Every signal that ends a build removes its temporary files, the setup's
// and the depfile's, and ends vellpack by the same signal; a write that
// fails removes them too.
TEST_F(VellpackCli, InterruptedBuildsLeaveNothingBehind) {
  {
    std::ofstream(Path("large.bin"));
    fs::resize_file(Path("large.bin"), uint64_t(1) << 30);
  }
  Write("setup.d", "old depfile");
  std::vector<std::string> args = With({{"--file-data", Path("large.bin")}});
  args.insert(args.end(), {"--depfile", Path("setup.d")});
  // No core file of SIGQUIT or SIGXCPU in the test's folder.
  const auto noCore = [] {
    const struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
  };
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU, SIGPIPE}) {
    SCOPED_TRACE(signal);
    const auto before = Snapshot();
    bool signalled = false;
    const int status = RunInChild(Dir, args, noCore, [&](pid_t child) {
      signalled = true;
      kill(child, signal);
    });
    EXPECT_TRUE(signalled);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(Snapshot(), before);
  }

  // A file size limit (ulimit -f) makes a write fail part of the way:
  // SIGXFSZ, whose default would end vellpack on the spot, is ignored, and
  // the write's error is reported.
  const auto before = Snapshot();
  std::string err;
  const int status = RunInChild(
      Dir, args,
      [] {
        signal(SIGXFSZ, SIG_DFL);
        const struct rlimit limit = {1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
      },
      {}, &err);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitFailure) << status;
  EXPECT_EQ(err, "vellpack: cannot write " + Path("setup.exe") + ": File too large\n");
  EXPECT_EQ(Snapshot(), before);
}

// The setup and the depfile are renamed into place only once both are
// whole, and an input is checked for growth even when it was empty: a
// fault found after the setup is written leaves the old outputs as they
// were, and no temporary file.
TEST_F(VellpackCli, FaultsAfterTheSetupIsWrittenLeaveTheOldOutputs) {
  {
    std::ofstream(Path("large.bin"));
    fs::resize_file(Path("large.bin"), uint64_t(1) << 30);
  }
  Write("empty.bin", "");
  Write("setup.exe", "old setup");
  const struct {
    std::string depfile;
    std::function<void()> whileWriting;
    std::string err;
  } cases[] = {
      // A folder takes the depfile's place: its rename fails.
      {Path("taken.d"),
       [&] {
         fs::create_directories(Dir / "taken.d" / "inside");
       },
       "vellpack: cannot rename " + Path("taken.d") + "."},
      {Path("setup.d"), [&] { Write("empty.bin", "grown"); },
       "vellpack: cannot read the block 2 content " + Path("empty.bin") + ": it grew while vellpack read it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depfile);
    std::vector<std::string> args = With({{"--file-data", Path("large.bin")}, {"--block2", Path("empty.bin")}});
    args.insert(args.end(), {"--depfile", c.depfile});
    Write("setup.d", "old depfile");
    std::string err;
    const int status = RunInChild(Dir, args, [] {}, [&](pid_t) { c.whileWriting(); }, &err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitFailure) << status;
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    EXPECT_EQ(Read("setup.exe"), "old setup");
    EXPECT_EQ(Read("setup.d"), "old depfile");
    fs::remove_all(Dir / "taken.d");
    Write("empty.bin", "");
    for (const fs::directory_entry& e : fs::directory_iterator(Dir))
      EXPECT_EQ(e.path().filename().string().find(".XXXXXX"), std::string::npos);
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Dir), {}).size(), 9u) << "no temporary file is left";
  }
}

// vellpack run as a program, with stdout sent to `stdoutPath` (closed
// when null) and stderr returned in `err`; the child's wait status.
int RunProgramInChild(const std::vector<std::string>& args, const std::string& shareDir, const char* stdoutPath,
                      std::string& err) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    if (stdoutPath) dup2(open(stdoutPath, O_WRONLY), STDOUT_FILENO);
    else close(STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    PrepareStandardStreams();
    _exit(RunVellpackProgram(args, shareDir, false));
  }
  close(pipeFds[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

// A standard output that cannot take what is written to it is an error,
// also where the command itself succeeded; a build then writes nothing.
TEST_F(VellpackCli, AFullStandardOutputIsAnError) {
  ASSERT_EQ(Vellpack(BuildArgs()).Status, kExitOk);
  const std::string shareDir = Path("share");
  fs::create_directories(PathFromUtf8(shareDir) / "languages");
  fs::copy_file(Dir / "en.txt", PathFromUtf8(shareDir) / "languages" / "en.txt");
  const std::string full = "vellpack: cannot write to standard output: No space left on device\n";
  const struct {
    std::vector<std::string> args;
    const char* stdoutPath;
    int status;
    std::string err;
  } cases[] = {
      {{"--help"}, "/dev/full", kExitFailure, full},
      {{"--version"}, "/dev/full", kExitFailure, full},
      {{"languages"}, "/dev/full", kExitFailure, full},
      {{"inspect", "--json", Path("setup.exe")}, "/dev/full", kExitFailure, full},
      {{"inspect", Path("setup.exe")}, "/dev/null", kExitOk, ""},
      // Nothing is written to stdout: nothing fails.
      {{"inspect", "-q", Path("setup.exe")}, "/dev/full", kExitOk, ""},
      {{"build", "--help"}, "/dev/full", kExitFailure, full},
      {BuildArgs("new.exe"), "/dev/full", kExitFailure, full},
      // A closed stdout (">&-") is not the new setup's descriptor.
      {BuildArgs("new.exe"), nullptr, kExitFailure,
       "vellpack: cannot write to standard output: Bad file descriptor\n"},
      {{"--version"}, nullptr, kExitFailure, "vellpack: cannot write to standard output: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto before = Snapshot();
    std::string err;
    const int status = RunProgramInChild(c.args, shareDir, c.stdoutPath, err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(Snapshot(), before);
  }
}

// What GNU Make and Ninja read from a depfile is the names vellpack read:
// each is a prerequisite of the setup, under its own name, whatever
// characters it holds that can be escaped.
TEST_F(VellpackCli, MakeAndNinjaReadTheDepfileBack) {
  const struct {
    std::string input;
    std::string output;
  } cases[] = {
      {"a b.bin", "setup.exe"},
      {"back\\ slash.bin", "set up.exe"},
      {"hash#.bin", "hash#.exe"},
      {"dollar$x.bin", "dollar$x.exe"},
      {"100%.bin", "setup.exe"},
      {"[x](y)z!@,{}~\xC3\xA9.bin", "setup.exe"},
  };
  const auto ninjaPath = [](const std::string& path) {
    std::string escaped;
    for (const char c : path) escaped += (c == ' ' || c == ':' || c == '$' ? "$" : "") + std::string(1, c);
    return escaped;
  };
  const auto setTime = [&](const std::string& name, int minutesAgo) {
    fs::last_write_time(PathFromUtf8(Path(name)), fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  };
  // Runs `command` in the test's folder, its output to `output`.
  const auto shell = [&](const std::string& command, const std::string& output = "/dev/null") {
    return std::system(("cd '" + Utf8FromPath(Dir) + "' && " + command + " >'" + output + "' 2>&1").c_str());
  };
  Write("Makefile", "include setup.d\n%.exe:\n\t@:\n");
  struct TReadBack {
    bool Make, Ninja;
  };
  // Whether Make and Ninja read `input` from setup.d as what `output` is
  // made from (names as the depfile gives them, relative to the folder).
  const auto readBack = [&](const std::string& input, const std::string& output) {
    TReadBack read;
    // Make: up to date, until the input is newer than the setup; a name
    // read wrongly would be a file it has no rule for (status 2).
    for (const char* name : {"loader.exe", "engine.exe", "en.txt", "de.txt"}) setTime(name, 120);
    setTime(input, 120);
    setTime(output, 60);
    const std::string make = "make -q '" + output + "'";
    read.Make = shell(make) == 0;
    setTime(input, 30);
    read.Make &= WEXITSTATUS(shell(make)) == 1;
    // Ninja: the dependencies it records from the depfile.
    Write("build.ninja", "rule copy\n  command = cp setup.d ninja.d\n  depfile = ninja.d\n  deps = gcc\nbuild " +
                             ninjaPath(output) + ": copy\n");
    fs::remove(Dir / ".ninja_deps");
    fs::remove(Dir / ".ninja_log");
    const std::string deps = Utf8FromPath(Dir / "deps.txt");
    read.Ninja = shell("ninja") == 0 && shell("ninja -t deps", deps) == 0 &&
                 ReadFile(PathFromUtf8(deps)).find("\n    " + input + "\n") != std::string::npos;
    return read;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Write(c.input, "file data");
    std::vector<std::string> args = With({{"--file-data", Path(c.input)}, {"-o", Path(c.output)}});
    args.insert(args.end(), {"--depfile", Path("setup.d")});
    const TRun r = Vellpack(args);
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    const TReadBack read = readBack(Path(c.input), Path(c.output));
    EXPECT_TRUE(read.Make);
    EXPECT_TRUE(read.Ninja);
  }

  // The names vellpack refuses: gcc's escaping (a backslash before a space,
  // a tab and '#', '$' doubled) gives a depfile that Make or Ninja reads
  // otherwise, and no other escaping helps both. A ':', which both read as
  // "\:", is refused for CMake's sake (see depfile.h).
  const std::string refused[] = {"a\tb", "a;b", "a|b", "a=b", "a*b", "a?b", "a\"b", "a'b", "a&b",
                                 "a`b", "~root", "x\\", "a\\#b", "a:b", "lib(member)"};
  const auto gccWord = [](const std::string& name) {
    std::string word;
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] == ' ' || name[i] == '\t') {
        for (size_t b = i; b > 0 && name[b - 1] == '\\'; --b) word += '\\';
        word += '\\';
      }
      if (name[i] == '#') word += '\\';
      if (name[i] == '$') word += '$';
      word += name[i];
    }
    return word;
  };
  Write("setup.exe", "setup");
  // vellpack given the names as the depfile gives them, from the folder.
  const fs::path previousFolder = fs::current_path();
  fs::current_path(Dir);
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    Write(name, "file data");
    const TRun r = Vellpack(With({{"--file-data", name}, {"--depfile", Path("setup.d")}}));
    EXPECT_EQ(r.Status, kExitFailure);
    EXPECT_NE(r.Err.find("cannot be named in a depfile"), std::string::npos) << r.Err;
    if (name == "a:b") continue;
    Write("setup.d", "setup.exe: \\\n  " + gccWord(name) + "\n");
    const TReadBack read = readBack(name, "setup.exe");
    EXPECT_FALSE(read.Make && read.Ninja);
    fs::remove(Dir / PathFromUtf8(name));
  }
  fs::current_path(previousFolder);
}

}  // namespace
}  // namespace vell
