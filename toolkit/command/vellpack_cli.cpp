/*
 * Runs the vellpack command line: RunVellpack expands response files, takes the command from the
 * first argument and passes the whole list to Build, Inspect or Languages, each of which walks its
 * own options with TArgs from the second argument on. A usage mistake raises EUsageError, which
 * RunVellpack turns into a message, a pointer to help and the usage exit status; any other
 * exception becomes a message and the failure status. RunVellpackProgram wraps this for std::cout
 * and std::cerr and lets FinishStandardStreams turn output that could not be written into failure.
 * The share folder, found from the running executable, supplies the default loader and the shipped
 * languages.
 */
#include "toolkit/command/vellpack_cli.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <ostream>
#include <stdexcept>

#include "toolkit/command/build_command.h"
#include "toolkit/command/command_languages.h"
#include "toolkit/command/command_progress.h"
#include "toolkit/command/file_io.h"
#include "toolkit/command/program.h"
#include "toolkit/command/response_files.h"
#include "toolkit/command/standard_streams.h"
#include "toolkit/command/utf8_path.h"
#include "toolkit/inspector/inspect_json.h"
#include "toolkit/inspector/setup_inspector.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/texts/ansi_encoding.h"
#include "toolkit/texts/code_pages.h"
#include "toolkit/texts/utf8.h"

namespace vell {
namespace {

namespace fs = std::filesystem;

// Written to out for --help, and to err after a usage error whose command is not one of the three
// known ones.
constexpr char kMainHelp[] =
    "Usage: vellpack COMMAND [OPTIONS]\n"
    "       vellpack --version\n"
    "\n"
    "Commands:\n"
    "  build      make a setup executable from the loader, a setup engine and languages\n"
    "  inspect    check a setup executable the way the loader will\n"
    "  languages  list the languages installed with vellpack\n"
    "\n"
    "An argument @FILE is replaced by the lines of FILE, one argument per line\n"
    "(UTF-8; empty lines are skipped). '--' ends the options.\n"
    "'vellpack COMMAND --help' describes a command.\n";

constexpr char kBuildHelp[] =
    "Usage: vellpack build --engine FILE --title TEXT --language LANGUAGE\n"
    "                      [--language LANGUAGE]... [OPTIONS] --output FILE\n"
    "\n"
    "Makes a setup executable: the loader with its offset table filled in, the\n"
    "file data, the setup header and languages (block 1), block 2 and the setup\n"
    "engine. The same inputs always give the same bytes. The output (and the\n"
    "depfile) is written to a new file in its folder and renamed into place\n"
    "once all is written, so a failed or interrupted build leaves nothing\n"
    "behind; a symbolic link is followed and the file it names is replaced (on\n"
    "Windows the link itself is). An output that is not a regular file (a\n"
    "directory, device, pipe or socket), or that is one of the inputs, is\n"
    "refused.\n"
    "\n"
    "Options:\n"
    "  --loader FILE            the loader executable as built (default: the\n"
    "                           loader.exe installed with vellpack, in\n"
    "                           ../share/vell); not a setup, not signed\n"
    "  --engine FILE            the setup engine, a 32-bit Windows program (not a DLL)\n"
    "  --title TEXT             what is installed; the startup prompt's %1 (UTF-8)\n"
    "  --title-code-page N      code page the title is stored in: 0 (ASCII only,\n"
    "                           the default), 874, 932, 936, 949, 950 or 1250 to\n"
    "                           1258; the loader shows it through the system's\n"
    "                           code page, so choose the one your users have\n"
    "  --language LANGUAGE      a shipped language by name, in any case (en, de,\n"
    "                           pt-BR, ...: see 'vellpack languages'), or a\n"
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
    "                           language files, file data, block 2), for a build\n"
    "                           system to build again when one of them changes;\n"
    "                           a name Make or Ninja cannot read back is refused\n"
    "  --warnings-as-errors     a warning fails the build: exit status 1, nothing\n"
    "                           written\n"
    "  --quiet, -q              no summary of what was written\n"
    "  --verbose, -v            the summary names every input and the time taken\n"
    "  --help, -h               show this text\n"
    "\n"
    "Warnings on stderr (the setup is still written): a title with a control\n"
    "character, with blanks at its ends or only blanks, or too long for one\n"
    "line of the prompt; a title code page no language of the setup uses; and\n"
    "setup data beyond 2 GiB, whose offset the setup engine receives as a\n"
    "negative number. A build that takes more than a second shows its progress\n"
    "when stderr is a terminal.\n"
    "\n"
    "Exit status: 0 when written, 1 on bad input or when the setup or the\n"
    "summary cannot be written, 2 on a usage error.\n";

constexpr char kInspectHelp[] =
    "Usage: vellpack inspect [--json] [--quiet | --verbose] [--] FILE\n"
    "\n"
    "Checks a setup executable with the loader's own code and reports the offset\n"
    "table, the container checks in the loader's order (version, table CRC, file\n"
    "size, signature) with the offset of the first failure, the setup header and\n"
    "language entries, each language's message data, and the engine block with\n"
    "its CRC-32 before and after the call addresses are restored, and what lies\n"
    "after the container (a signature's certificate table).\n"
    "\n"
    "  --json         the same findings as one JSON document (schema in the README)\n"
    "  --quiet, -q    no report: the exit status alone\n"
    "  --verbose, -v  also say on stderr how many bytes of the file were read and\n"
    "                 how long it took\n"
    "  --help, -h     show this text\n"
    "\n"
    "Exit status: 0 when the loader accepts the file whichever language it\n"
    "chooses, 1 when it would reject it, 2 on a usage error, 3 when the file\n"
    "cannot be read (missing, a directory, a read error). A report that cannot\n"
    "be written to standard output turns 0 into 1.\n";

constexpr char kLanguagesHelp[] =
    "Usage: vellpack languages\n"
    "\n"
    "Lists the languages installed with vellpack (../share/vell/languages): the\n"
    "name that --language takes (in any case, or the file name), the Windows\n"
    "language identifier, the code page of its texts and the language's own\n"
    "name.\n";

// Kept apart from EBuildError so RunVellpack can give a usage mistake its own exit status and a
// help hint; a response file that cannot be read is rethrown as one.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Walks the arguments; options take their value as the next argument or
// after "=". An empty value is refused: no option means anything by it.
class TArgs {
 public:
  // Holds the vector by reference, so it must outlive this TArgs; each caller passes its own
  // parameter.
  explicit TArgs(const std::vector<std::string>& args) : Args(args) {}

  bool Done() const { return Next >= Args.size(); }
  // Valid only while Done() is false, as every caller checks first.
  const std::string& Peek() const { return Args[Next]; }
  // Takes "--", after which no argument is an option.
  bool TakeEndOfOptions() {
    // Only the first "--" ends the options; a later "--" is an ordinary argument.
    if (Ended || Args[Next] != "--") return false;
    Ended = true;
    ++Next;
    return true;
  }
  bool OptionsEnded() const { return Ended; }
  // Help is honoured anywhere before "--", even after other options; after it "--help" is just an
  // argument.
  bool IsHelp() const { return !Ended && (Args[Next] == "--help" || Args[Next] == "-h"); }
  // True when the current argument is `name`; `value` receives its value.
  bool Take(const std::string& name, std::string& value) {
    if (Ended) return false;
    const std::string& a = Args[Next];
    if (a == name) {
      // The next argument is taken as the value even when it starts with '-': "--title --quiet"
      // sets the title to "--quiet".
      if (Next + 1 >= Args.size()) throw EUsageError(name + " needs a value");
      value = Args[Next + 1];
      Next += 2;
    } else if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
      value = a.substr(name.size() + 1);
      ++Next;
    } else {
      return false;
    }
    // Both forms end here, so "--title=" and "--title ''" are refused alike.
    if (value.empty()) throw EUsageError(name + " is empty");
    return true;
  }
  bool TakeFlag(const std::string& name, const std::string& shortName = "") {
    if (Ended) return false;
    // Flags take no "=" form: "--quiet=yes" matches nothing and is reported as unknown.
    if (Args[Next] != name && (shortName.empty() || Args[Next] != shortName)) return false;
    ++Next;
    return true;
  }
  std::string TakePositional() { return Args[Next++]; }

 private:
  const std::vector<std::string>& Args;
  // Args[0] is the command, already chosen by RunVellpack.
  size_t Next = 1;  // after the command
  bool Ended = false;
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
  // At most five digits, so std::stoul can neither throw nor exceed uint32_t; whether the number
  // is a supported page is IsSupportedCodePage's to say.
  const bool digits = !v.empty() && v.size() <= 5 && v.find_first_not_of("0123456789") == std::string::npos;
  if (digits) codePage = uint32_t(std::stoul(v));
  if (!digits || !IsSupportedCodePage(codePage)) {
    throw EUsageError("--title-code-page takes " + SupportedCodePagesText() + ", not \"" + v + "\"");
  }
  return codePage;
}

std::string LanguagesFolder(const std::string& shareDir) {
  return Utf8FromPath(PathFromUtf8(shareDir) / "languages");
}

// A path names a file; anything else a language shipped in `shareDir`.
// Windows' separator counts on every system, so that one command line means
// the same everywhere.
std::string LanguagePath(const std::string& value, const std::string& shareDir) {
  // "en" is a shipped language, "dir/en" and "my.txt" are files; ".txt" alone, being only four
  // characters, counts as a name. The suffix test is case-sensitive.
  const bool isPath = value.find_first_of("/\\") != std::string::npos ||
                      (value.size() > 4 && value.compare(value.size() - 4, 4, ".txt") == 0);
  if (isPath) return value;
  // An empty shareDir means the install folder is unknown, so no shipped language can be looked
  // up.
  if (shareDir.empty())
    throw EBuildError("no language \"" + value + "\" is installed (none are); a language file is named by a "
                      "path with a '/' or ending in .txt");
  return FindShippedLanguage(LanguagesFolder(shareDir), value);
}

// "a", "a and b", "a, b and c"
std::string Enumerate(const std::vector<std::string>& items) {
  std::string text;
  // For {a, b, c}: i=0 adds "a", i=1 adds ", b", i=2 adds " and c".
  for (size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

int Build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const std::string& shareDir,
          bool errIsTerminal) {
  TBuildCommand c;
  c.ShowProgress = errIsTerminal;
  std::vector<std::string> languages;
  TArgs a(args);
  std::string v;
  // Each pass either takes at least one argument, returns or throws, so the loop always ends.
  while (!a.Done()) {
    if (a.IsHelp()) {
      out << kBuildHelp;
      return kExitOk;
    }
    if (a.TakeEndOfOptions()) continue;
    // Build has no positional arguments, so anything after "--" is an error.
    if (a.OptionsEnded()) throw EUsageError("build takes only options, not \"" + a.Peek() + "\"");
    // A repeated option overwrites, so the last value wins; "--output" and "-o" share one field.
    if (a.Take("--loader", c.LoaderPath) || a.Take("--engine", c.EnginePath) || a.Take("--title", c.Title) ||
        a.Take("--output", c.OutputPath) || a.Take("-o", c.OutputPath) || a.Take("--file-data", c.FileDataPath) ||
        a.Take("--block2", c.Block2Path) || a.Take("--depfile", c.DepfilePath))
      continue;
    if (a.TakeFlag("--quiet", "-q")) {
      c.Quiet = true;
    } else if (a.TakeFlag("--verbose", "-v")) {
      c.Verbose = true;
    } else if (a.TakeFlag("--warnings-as-errors")) {
      c.WarningsAsErrors = true;
    } else if (a.Take("--language", v)) {
      // Every --language is kept, in the order given, as the order of preference.
      languages.push_back(v);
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
  // Checked after the loop, so the two flags clash in either order.
  if (c.Quiet && c.Verbose) throw EUsageError("--quiet and --verbose exclude each other");

  // Every missing option at once, so that one run tells all.
  std::vector<std::string> missing;
  std::string loaderNote;
  // The installed loader is looked up only when --loader is absent.
  if (c.LoaderPath.empty()) {
    const fs::path installed = PathFromUtf8(shareDir) / "loader.exe";
    std::error_code error;
    // The shareDir test keeps an empty share folder from turning this into "loader.exe" in the
    // working directory; the error_code form reports an unreadable file as absent instead of
    // throwing.
    if (!shareDir.empty() && fs::is_regular_file(installed, error)) {
      c.LoaderPath = Utf8FromPath(installed);
    } else {
      missing.push_back("--loader");
      loaderNote = shareDir.empty() ? " (this vellpack is not installed with a loader)"
                                    : " (there is no loader.exe in " + shareDir + ", where an installed "
                                      "vellpack keeps its own)";
    }
  }
  if (c.EnginePath.empty()) missing.push_back("--engine");
  if (c.Title.empty()) missing.push_back("--title");
  if (languages.empty()) missing.push_back("--language");
  if (c.OutputPath.empty()) missing.push_back("--output");
  // Missing engine and output give "--engine and --output are required".
  if (!missing.empty())
    throw EUsageError(Enumerate(missing) + (missing.size() == 1 ? " is" : " are") + " required" + loaderNote);

  // Languages are resolved only after every required option is present, so a missing option is
  // reported before an unknown language.
  for (const std::string& l : languages) c.LanguagePaths.push_back(LanguagePath(l, shareDir));
  RunBuildCommand(c, out, err);
  return kExitOk;
}

int Inspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  TArgs a(args);
  std::string path;
  bool json = false, quiet = false, verbose = false;
  while (!a.Done()) {
    if (a.IsHelp()) {
      out << kInspectHelp;
      return kExitOk;
    }
    if (a.TakeEndOfOptions()) continue;
    if (a.TakeFlag("--json")) {
      json = true;
    } else if (a.TakeFlag("--quiet", "-q")) {
      quiet = true;
    } else if (a.TakeFlag("--verbose", "-v")) {
      verbose = true;
    } else if (!a.OptionsEnded() && a.Peek().size() > 1 && a.Peek()[0] == '-') {
      throw EUsageError("unknown option \"" + a.Peek() + "\" (after --, a file may begin with -)");
    } else {
      if (!path.empty()) throw EUsageError("inspect takes one file");
      path = a.TakePositional();
    }
  }
  if (path.empty()) throw EUsageError("inspect needs a file");
  if (quiet && verbose) throw EUsageError("--quiet and --verbose exclude each other");

  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<TInputFile> file;
  // Only the failure to open is mapped to the cannot-read status; errors thrown later reach
  // RunVellpack.
  try {
    file = std::make_unique<TInputFile>(path, "setup executable");
  } catch (const EBuildError& e) {
    err << "vellpack: " << e.what() << "\n";
    return kExitCannotRead;
  }
  TInputFileReader reader(*file);
  TProgressMeter progress(err, errIsTerminal, "inspecting " + path);
  TInspectOptions options;
  // Both callbacks capture progress by reference; it outlives the InspectSetup call that invokes
  // them.
  options.OnPart = [&](const char* part) { progress.SetPart(part); };
  reader.OnRead = [&](uint64_t done) { progress.Update(done); };
  const TInspectReport report = InspectSetup(reader, options);
  // Finished before any message or report is written.
  progress.Finish();
  // A read fault is no verdict on the setup.
  if (!reader.Failure().empty()) {
    err << "vellpack: " << reader.Failure() << "\n";
    return kExitCannotRead;
  }
  if (!quiet) {
    if (json) out << RenderInspectJson(report, path);
    else out << "file: " << path << "\n" << report.Text;
  }
  if (verbose) {
    char seconds[32];
    // One decimal place: 1.234 s is shown as "1.2".
    std::snprintf(seconds, sizeof seconds, "%.1f",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    err << "vellpack: read " << reader.BytesRead() << " of the " << file->Size() << " bytes of " << path << " in "
        << seconds << " s\n";
  }
  return report.Accepted() ? kExitOk : kExitFailure;
}

int Languages(const std::vector<std::string>& args, std::ostream& out, const std::string& shareDir) {
  TArgs a(args);
  while (!a.Done()) {
    if (a.IsHelp()) {
      out << kLanguagesHelp;
      return kExitOk;
    }
    if (a.TakeEndOfOptions()) continue;
    throw EUsageError("languages takes no arguments, not \"" + a.Peek() + "\"");
  }
  if (shareDir.empty()) throw EBuildError("no languages are installed: this vellpack is not installed");
  const std::string folder = LanguagesFolder(shareDir);
  std::error_code error;
  if (!fs::is_directory(PathFromUtf8(folder), error))
    throw EBuildError("no languages are installed: there is no folder " + folder);
  out << ListLanguages(ReadShippedLanguages(folder));
  return kExitOk;
}

}  // namespace

std::string InstalledShareDir() {
  const std::string exe = RunningExecutablePath();
  if (exe.empty()) return "";
  // Two levels up from the executable: ".../vp/bin/vellpack.exe" gives ".../vp/share/vell"; an
  // unknown executable path gives "".
  return Utf8FromPath(PathFromUtf8(exe).parent_path().parent_path() / "share" / "vell");
}

int RunVellpackProgram(const std::vector<std::string>& args, const std::string& shareDir, bool errIsTerminal) {
  // The streams are flushed and checked only after the command has returned its status.
  return FinishStandardStreams(RunVellpack(args, std::cout, std::cerr, shareDir, errIsTerminal));
}

int RunVellpack(const std::vector<std::string>& givenArgs, std::ostream& out, std::ostream& err,
                const std::string& shareDir, bool errIsTerminal) {
  // Set before expansion so a failed expansion is still reported against the first given argument,
  // e.g. "build @missing" earns the build help hint.
  std::string command = givenArgs.empty() ? "" : givenArgs[0];
  try {
    std::vector<std::string> args;
    try {
      // Expansion comes first, so the command name itself may come from a response file.
      args = ExpandResponseFiles(givenArgs);
    } catch (const EBuildError& e) {
      throw EUsageError(e.what());
    }
    // Taken again from the expanded list.
    command = args.empty() ? "" : args[0];
    if (command == "build") return Build(args, out, err, shareDir, errIsTerminal);
    if (command == "inspect") return Inspect(args, out, err, errIsTerminal);
    if (command == "languages") return Languages(args, out, shareDir);
    if (command == "--version") {
      out << "vellpack " << VELL_VERSION << "\n";
      return kExitOk;
    }
    if (IsHelp(command)) {
      out << kMainHelp;
      return kExitOk;
    }
    throw EUsageError(command.empty() ? "no command given" : "unknown command \"" + command + "\"");
  } catch (const EUsageError& e) {
    err << "vellpack: " << e.what() << "\n";
    // A known command gets a pointer to its own help; anything else gets the main help text.
    if (command == "build" || command == "inspect" || command == "languages")
      err << "Try 'vellpack " << command << " --help'.\n";
    else
      err << kMainHelp;
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    err << "vellpack: out of memory\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    err << "vellpack: " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace vell
