#include "toolkit/command/vellpack_cli.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "toolkit/command/build_command.h"
#include "toolkit/command/file_io.h"
#include "toolkit/command/program.h"
#include "toolkit/command/utf8_path.h"
#include "toolkit/inspector/inspect_json.h"
#include "toolkit/inspector/setup_inspector.h"
#include "toolkit/pe/build_error.h"
#include "toolkit/texts/code_pages.h"

namespace vell {
namespace {

namespace fs = std::filesystem;

constexpr char kMainHelp[] =
    "Usage: vellpack COMMAND [OPTIONS]\n"
    "       vellpack --version\n"
    "\n"
    "Commands:\n"
    "  build    make a setup executable from the loader, a setup engine and languages\n"
    "  inspect  check a setup executable the way the loader will\n"
    "\n"
    "'vellpack COMMAND --help' describes a command.\n";

constexpr char kBuildHelp[] =
    "Usage: vellpack build --engine FILE --title TEXT --language LANGUAGE\n"
    "                      [--language LANGUAGE]... [OPTIONS] --output FILE\n"
    "\n"
    "Makes a setup executable: the loader with its offset table filled in, the\n"
    "file data, the setup header and languages (block 1), block 2 and the setup\n"
    "engine. The same inputs always give the same bytes. The output is written\n"
    "to a new file beside it and renamed into place, so a failed build leaves\n"
    "nothing behind.\n"
    "\n"
    "Options:\n"
    "  --loader FILE            the loader executable (default: the loader.exe\n"
    "                           installed with vellpack, in ../share/vell)\n"
    "  --engine FILE            the setup engine, a 32-bit Windows executable\n"
    "  --title TEXT             what is installed; the startup prompt's %1 (UTF-8)\n"
    "  --title-code-page N      code page the title is stored in: 0 (ASCII only,\n"
    "                           the default), 874, 932, 936, 949, 950 or 1250 to\n"
    "                           1258; the loader shows it through the system's\n"
    "                           code page, so choose the one your users have\n"
    "  --language LANGUAGE      a shipped language by name (en, de, ja, ...), or a\n"
    "                           language file: a value with a '/' or '\\' or\n"
    "                           ending in .txt is a file; give one per language,\n"
    "                           in order of preference\n"
    "  --startup-prompt on|off  ask the user before the setup starts (default on)\n"
    "  --lang-detect MODE       how the loader picks the default language: ui (the\n"
    "                           user-interface language, default), locale (the\n"
    "                           user locale) or none (the first language); or 0, 1, 2\n"
    "  --file-data FILE         contents of the file data region (default empty)\n"
    "  --block2 FILE            uncompressed contents of block 2 (default empty)\n"
    "  --output FILE, -o FILE   the setup executable to write\n"
    "  --depfile FILE           also write a Make-style rule that names the output\n"
    "                           as made from every file read (loader, engine,\n"
    "                           language files, file data), for a build system\n"
    "                           to build again when one of them changes\n"
    "  --help                   show this text\n"
    "\n"
    "Exit status: 0 when written, 1 on bad input, 2 on a usage error.\n";

constexpr char kInspectHelp[] =
    "Usage: vellpack inspect [--json] FILE\n"
    "\n"
    "Checks a setup executable with the loader's own code and reports the offset\n"
    "table, the container checks in the loader's order (version, table CRC, file\n"
    "size, signature) with the offset of the first failure, the setup header and\n"
    "language entries, each language's message data, and the engine block with\n"
    "its CRC-32 before and after the call addresses are restored, and what lies\n"
    "after the container (a signature's certificate table).\n"
    "\n"
    "  --json  the same findings as one JSON document (schema in the README)\n"
    "\n"
    "Exit status: 0 when the loader accepts the file whichever language it\n"
    "chooses, 1 when it would reject it (or the file cannot be read), 2 on a\n"
    "usage error.\n";

class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Walks the arguments; options take their value as the next argument or
// after "=".
class TArgs {
 public:
  explicit TArgs(const std::vector<std::string>& args) : Args(args) {}

  bool Done() const { return Next >= Args.size(); }
  const std::string& Peek() const { return Args[Next]; }
  // True when the current argument is `name`; `value` receives its value.
  bool Take(const std::string& name, std::string& value) {
    const std::string& a = Args[Next];
    if (a == name) {
      if (Next + 1 >= Args.size()) throw EUsageError(name + " needs a value");
      value = Args[Next + 1];
      Next += 2;
      return true;
    }
    if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
      value = a.substr(name.size() + 1);
      ++Next;
      return true;
    }
    return false;
  }
  bool TakeFlag(const std::string& name) {
    if (Args[Next] != name) return false;
    ++Next;
    return true;
  }
  std::string TakePositional() { return Args[Next++]; }

 private:
  const std::vector<std::string>& Args;
  size_t Next = 1;  // after the command
};

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

uint8_t ParseLangDetect(const std::string& v) {
  if (v == "ui" || v == "0") return 0;
  if (v == "locale" || v == "1") return 1;
  if (v == "none" || v == "2") return 2;
  throw EUsageError("--lang-detect takes ui, locale or none (or 0, 1, 2), not \"" + v + "\"");
}

uint32_t ParseCodePage(const std::string& v) {
  uint32_t codePage = 0;
  const bool digits = !v.empty() && v.size() <= 5 && v.find_first_not_of("0123456789") == std::string::npos;
  if (digits) codePage = uint32_t(std::stoul(v));
  if (!digits || !IsSupportedCodePage(codePage)) {
    throw EUsageError("--title-code-page takes " + SupportedCodePagesText() + ", not \"" + v + "\"");
  }
  return codePage;
}

// The languages/*.txt shipped in `shareDir`, by name.
std::vector<std::string> ShippedLanguages(const std::string& shareDir) {
  std::vector<std::string> names;
  std::error_code ignored;
  if (!shareDir.empty())
    for (const auto& e : fs::directory_iterator(PathFromUtf8(shareDir) / "languages", ignored))
      if (e.path().extension() == ".txt") names.push_back(Utf8FromPath(e.path().stem()));
  std::sort(names.begin(), names.end());
  return names;
}

// A path names a file; anything else a language shipped in `shareDir`.
// Windows' separator counts on every system, so that one command line means
// the same everywhere.
std::string LanguagePath(const std::string& value, const std::string& shareDir) {
  const bool isPath = value.find_first_of("/\\") != std::string::npos ||
                      (value.size() > 4 && value.compare(value.size() - 4, 4, ".txt") == 0);
  if (isPath) return value;
  const std::vector<std::string> shipped = ShippedLanguages(shareDir);
  if (std::find(shipped.begin(), shipped.end(), value) == shipped.end()) {
    std::string known;
    for (const std::string& n : shipped) known += (known.empty() ? "" : ", ") + n;
    throw EBuildError("no language \"" + value + "\" is installed" +
                      (known.empty() ? std::string(" (none are)") : " (there are " + known + ")") +
                      "; a language file is named by a path with a '/' or ending in .txt");
  }
  return Utf8FromPath(PathFromUtf8(shareDir) / "languages" / (value + ".txt"));
}

int Build(const std::vector<std::string>& args, std::ostream& out, const std::string& shareDir) {
  TBuildCommand c;
  TArgs a(args);
  std::string v;
  while (!a.Done()) {
    if (IsHelp(a.Peek())) {
      out << kBuildHelp;
      return kExitOk;
    }
    if (a.Take("--loader", c.LoaderPath) || a.Take("--engine", c.EnginePath) || a.Take("--title", c.Title) ||
        a.Take("--output", c.OutputPath) || a.Take("-o", c.OutputPath) || a.Take("--file-data", c.FileDataPath) ||
        a.Take("--block2", c.Block2Path) || a.Take("--depfile", c.DepfilePath))
      continue;
    if (a.Take("--language", v)) {
      c.LanguagePaths.push_back(LanguagePath(v, shareDir));
    } else if (a.Take("--title-code-page", v)) {
      c.TitleCodePage = ParseCodePage(v);
    } else if (a.Take("--lang-detect", v)) {
      c.LangDetectMode = ParseLangDetect(v);
    } else if (a.Take("--startup-prompt", v)) {
      if (v != "on" && v != "off") throw EUsageError("--startup-prompt takes on or off, not \"" + v + "\"");
      c.StartupPrompt = v == "on";
    } else {
      throw EUsageError("unknown argument \"" + a.Peek() + "\"");
    }
  }
  if (c.LoaderPath.empty()) {
    if (shareDir.empty()) throw EUsageError("--loader is required: this vellpack is not installed with a loader");
    c.LoaderPath = Utf8FromPath(PathFromUtf8(shareDir) / "loader.exe");
  }
  const std::pair<const std::string*, const char*> required[] = {
      {&c.EnginePath, "--engine"}, {&c.Title, "--title"}, {&c.OutputPath, "--output"}};
  for (const auto& r : required)
    if (r.first->empty()) throw EUsageError(std::string(r.second) + " is required");
  if (c.LanguagePaths.empty()) throw EUsageError("--language is required, once per language");
  RunBuildCommand(c, out);
  return kExitOk;
}

int Inspect(const std::vector<std::string>& args, std::ostream& out) {
  TArgs a(args);
  std::string path;
  bool json = false;
  while (!a.Done()) {
    if (IsHelp(a.Peek())) {
      out << kInspectHelp;
      return kExitOk;
    }
    if (a.TakeFlag("--json")) {
      json = true;
      continue;
    }
    if (a.Peek().size() > 1 && a.Peek()[0] == '-') throw EUsageError("unknown option \"" + a.Peek() + "\"");
    if (!path.empty()) throw EUsageError("inspect takes one file");
    path = a.TakePositional();
  }
  if (path.empty()) throw EUsageError("inspect needs a file");
  const std::string bytes = ReadInputFile(path, "setup executable");
  const TInspectReport report = InspectSetup(bytes);
  if (json) out << RenderInspectJson(report, path);
  else out << "file: " << path << "\n" << report.Text;
  return report.Accepted() ? kExitOk : kExitFailure;
}

}  // namespace

std::string InstalledShareDir() {
  const std::string exe = RunningExecutablePath();
  if (exe.empty()) return "";
  const fs::path share = PathFromUtf8(exe).parent_path().parent_path() / "share" / "vell";
  std::error_code error;
  return fs::is_directory(share, error) ? Utf8FromPath(share) : "";
}

int RunVellpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::string& shareDir) {
  const std::string command = args.empty() ? "" : args[0];
  try {
    if (command == "build") return Build(args, out, shareDir);
    if (command == "--version") {
      out << "vellpack " << VELL_VERSION << "\n";
      return kExitOk;
    }
    if (command == "inspect") return Inspect(args, out);
    if (IsHelp(command)) {
      out << kMainHelp;
      return kExitOk;
    }
    throw EUsageError(command.empty() ? "no command given" : "unknown command \"" + command + "\"");
  } catch (const EUsageError& e) {
    err << "vellpack: " << e.what() << "\n";
    if (command == "build" || command == "inspect")
      err << "Try 'vellpack " << command << " --help'.\n";
    else
      err << kMainHelp;
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "vellpack: " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace vell
