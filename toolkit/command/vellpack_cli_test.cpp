/*
 * Runs vellpack in-process through the VellpackCli fixture: each test builds setups from the
 * fixture's loader, engine, data and language files, then checks exit statuses, what lands on
 * stdout or stderr, and the bytes written. The `inspect` command is used as the judge of what
 * `build` wrote, so most tests pair the two. Refusals go through ExpectRefused, whose folder
 * snapshots show that nothing was written. SetupWarnings is called directly, without the fixture,
 * to check each warning's wording. The fixture's folder starts with five files (loader.exe,
 * engine.exe, data.bin, en.txt, de.txt), which the counts of folder entries below rely on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "toolkit/command/build_command.h"
#include "toolkit/command/vellpack_cli_fixture.h"
#include "toolkit/writers/record_writer.h"

namespace vell {
namespace {

// The system's separator in a path that vellpack makes from a folder.
std::string Joined(const std::string& folder, const std::string& name) {
  // Joins with the filesystem's operator/, so the result carries the system's separator; expected
  // messages use it for paths that vellpack itself forms by appending a name to a given folder,
  // such as Joined(moved, "languages").
  return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name));
}

TEST_F(VellpackCli, BuildsWhatInspectAccepts) {
  std::vector<std::string> args = BuildArgs();
  // Both option forms are covered: "--startup-prompt=off" in one argument, and "--lang-detect"
  // followed by "locale" as a separate value.
  for (const char* extra : {"--startup-prompt=off", "--lang-detect", "locale", "--verbose"}) args.push_back(extra);
  const TRun build = Vellpack(args);
  // ASSERT, not EXPECT, because the inspect below reads setup.exe; an empty stderr means the build
  // raised no warning.
  ASSERT_EQ(build.Status, kExitOk) << build.Err;
  EXPECT_EQ(build.Err, "");
  // With --verbose the reports go to stdout, not stderr: one line per input read, the "wrote"
  // line, and a line ending in " s".
  for (const std::string& expected : std::vector<std::string>{"wrote " + Path("setup.exe"), "read setup engine " + Path("engine.exe"),
                                     "read language file " + Path("de.txt"), " s\n"})
    EXPECT_NE(build.Out.find(expected), std::string::npos) << expected << "\n" << build.Out;

  const TRun inspect = Vellpack({"inspect", Path("setup.exe")});
  EXPECT_EQ(inspect.Status, kExitOk) << inspect.Out;
  // The values come from the two shipped language files; en has code page 0 and de has 1252, and
  // the options above show up as LangDetectMode 1 and StartupOptions 0x01.
  for (const char* expected : {"InstallTitle       \"Demo 1.0\"", "LanguageCount      2",
                               "LangDetectMode     1 (user locale)", "StartupOptions     0x01 (no startup prompt)",
                               "LangName \"en\", LangId 0x0409, CodePage 0",
                               "LangName \"de\", LangId 0x0407, CodePage 1252", "pass  messages \"de\"",
                               "pass  engine CRC", "the loader accepts this file"})
    EXPECT_NE(inspect.Out.find(expected), std::string::npos) << expected << "\n" << inspect.Out;
  // Six entries are the fixture's five files plus setup.exe; a temporary file left behind would
  // raise the count.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Dir), {}).size(), 6u) << "no temporary file is left";

  // "-q" is not among BuildArgs, so With appends "-q" and "--title-code-page=0" as two more
  // arguments; the rerun replaces setup.exe and must print nothing.
  const TRun quiet = Vellpack(With({{"-q", "--title-code-page=0"}}));
  EXPECT_EQ(quiet.Status, kExitOk) << quiet.Err;
  EXPECT_EQ(quiet.Out, "");
}

// An installed vellpack takes the loader and the languages of its own
// installation unless told otherwise, and finds a language by its file
// name or its Name in any case.
TEST_F(VellpackCli, BuildsFromItsInstallation) {
  const fs::path share = Dir / "share";
  fs::create_directories(share / "languages");
  fs::copy_file(Dir / "loader.exe", share / "loader.exe");
  // pt-br.txt is shipped only in the share folder; its Name, pt-BR, differs in case from its file
  // name.
  for (const char* name : {"en.txt", "de.txt", "pt-br.txt"})
    fs::copy_file(PathFromUtf8(LanguageFile(name)), share / "languages" / name);
  const std::string shareDir = Utf8FromPath(share);
  // No --loader is passed, so the loader comes from `shareDir`; each entry of `languages` becomes
  // one --language.
  auto build = [&](std::vector<std::string> languages, const std::string& shareDir, const char* output) {
    std::vector<std::string> args = {"build", "--engine", Path("engine.exe"), "--title", "Demo 1.0",
                                     "--file-data", Path("data.bin"), "-o", Path(output)};
    for (const std::string& l : languages) args.insert(args.end(), {"--language", l});
    return Vellpack(args, shareDir);
  };

  // A name is a shipped language; a value with a slash or ending in .txt is a file.
  const TRun installed = build({"EN", Path("de.txt")}, shareDir, "installed.exe");
  // "EN" has no slash and does not end in .txt, so it is looked up among the installed languages,
  // ignoring case, and resolves to share/languages/en.txt.
  ASSERT_EQ(installed.Status, kExitOk) << installed.Err;
  ASSERT_EQ(Vellpack(BuildArgs("explicit.exe")).Status, kExitOk);
  // Equal bytes show that the installed loader and en.txt, copies of the fixture's, give the same
  // setup as naming them explicitly in the same order, en then de.
  EXPECT_TRUE(Read("installed.exe") == Read("explicit.exe"));
  // The file pt-br.txt is found by its Name pt-BR written in any mix of case, as well as by its
  // file name.
  for (const char* name : {"pt-BR", "pt-br", "PT-Br"}) {
    const TRun r = build({name}, shareDir, "pt.exe");
    EXPECT_EQ(r.Status, kExitOk) << name << ": " << r.Err;
  }

  const TRun listed = Vellpack({"languages"}, shareDir);
  EXPECT_EQ(listed.Status, kExitOk) << listed.Err;
  // Rows are sorted by NAME and the columns are padded to their widest entry; the LANGUAGE column
  // holds UTF-8 text.
  EXPECT_EQ(listed.Out,
            "NAME   LANGID  CODE PAGE  LANGUAGE\n"
            "de     0x0407  1252       Deutsch\n"
            "en     0x0409  0          English\n"
            "pt-BR  0x0416  1252       Portugu\xC3\xAAs (Brasil)\n");

  // A vellpack moved without its share folder says where it looked.
  const std::string moved = Path("moved/share/vell");
  const struct {
    std::vector<std::string> args;
    std::string shareDir;
    int status;
    std::string message;
  } cases[] = {
      {{"build", "--language", "fr"}, shareDir, kExitUsage, "--engine, --title and --output are required"},
      {{"build"}, moved, kExitUsage,
       "--loader, --engine, --title, --language and --output are required (there is no loader.exe in " + moved},
      {{"languages"}, moved, kExitFailure, "no languages are installed: there is no folder " + Joined(moved, "languages")},
      {{"languages", "x"}, shareDir, kExitUsage, "languages takes no arguments"},
  };
  for (const auto& c : cases) {
    const TRun r = Vellpack(c.args, c.shareDir);
    EXPECT_EQ(r.Status, c.status);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
  }
  const struct {
    std::vector<std::string> languages;
    std::string shareDir;
    std::string message;
  } refused[] = {
      {{"fr"}, shareDir,
       "no language \"fr\" is installed in " + Joined(shareDir, "languages") + " (there are de, en, pt-BR)"},
      {{"en"}, moved, "no language \"en\" is installed: there is no folder " + Joined(moved, "languages")},
      {{"en"}, "", "no language \"en\" is installed (none are)"},
      // Not a shipped name, but a file in the current directory (there is none).
      {{"de.txt", "en"}, shareDir, "cannot read the language file de.txt" + kNoSuchFile},
  };
  // A missing language is a failure (status 1), not a usage error.
  for (const auto& c : refused) {
    std::vector<std::string> languages = c.languages;
    // Only the real share folder has a loader, so the other cases pass --loader themselves and
    // fail on the language lookup alone; those cases hold one language each, so languages[0] is
    // the whole list.
    const TRun r = c.shareDir == shareDir ? build(languages, c.shareDir, "refused.exe")
                                          : Vellpack({"build", "--loader", Path("loader.exe"), "--engine",
                                                      Path("engine.exe"), "--title", "T", "--language",
                                                      languages[0], "-o", Path("refused.exe")},
                                                     c.shareDir);
    EXPECT_EQ(r.Status, kExitFailure);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
  }
  // No refused run created refused.exe.
  EXPECT_FALSE(fs::exists(Dir / "refused.exe"));
}

// The output's name does not enter its bytes: two builds of the same inputs to different names are
// equal.
TEST_F(VellpackCli, SameInputsSameBytes) {
  ASSERT_EQ(Vellpack(BuildArgs("one.exe")).Status, kExitOk);
  ASSERT_EQ(Vellpack(BuildArgs("two.exe")).Status, kExitOk);
  EXPECT_EQ(Read("one.exe"), Read("two.exe"));
}

TEST_F(VellpackCli, InspectExitStatus) {
  ASSERT_EQ(Vellpack(BuildArgs()).Status, kExitOk);
  // Dropping the last byte makes a file that is readable but refused, which inspect reports as
  // FAIL with the shortened length as the offset.
  std::string bytes = Read("setup.exe");
  bytes.pop_back();
  Write("short.exe", bytes);
  // A directory cannot be read at all, so inspect exits with kExitCannotRead (3) rather than
  // failing the checks; with --json, stdout stays empty as well.
  fs::create_directory(Dir / "folder.exe");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // found in stdout; "" for none at all
    std::string err;  // found in stderr; "" for none at all
  } cases[] = {
      {{"inspect", Path("setup.exe")}, kExitOk, "the loader accepts this file", ""},
      {{"inspect", "--quiet", Path("setup.exe")}, kExitOk, "", ""},
      {{"inspect", "-v", Path("setup.exe")}, kExitOk, "the loader accepts this file", " bytes of " + Path("setup.exe")},
      {{"inspect", Path("short.exe")}, kExitFailure,
       "FAIL  file size (offset " + std::to_string(bytes.size()) + ")", ""},
      {{"inspect", Path("missing.exe")}, kExitCannotRead, "",
       "cannot read the setup executable " + Path("missing.exe") + kNoSuchFile},
      {{"inspect", "--json", Path("folder.exe")}, kExitCannotRead, "",
       "cannot read the setup executable " + Path("folder.exe") + ": it is a directory, not a file"},
  };
  for (const auto& c : cases) {
    const TRun r = Vellpack(c.args);
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(r.Status, c.status);
    // An empty expectation demands empty output, not merely any output.
    if (c.out.empty()) EXPECT_EQ(r.Out, "");
    else EXPECT_NE(r.Out.find(c.out), std::string::npos) << r.Out;
    if (c.err.empty()) EXPECT_EQ(r.Err, "");
    else EXPECT_NE(r.Err.find(c.err), std::string::npos) << r.Err;
  }
}

// Every input that vellpack cannot use, and every output it cannot safely
// replace, is refused with its reason before anything is written: no
// output, no temporary file, and every input as it was. What only the host
// has (FIFOs, symbolic links) is in vellpack_cli_native_test.cpp.
TEST_F(VellpackCli, RefusesWhatItCannotUse) {
  TPeImageFixture x64;
  // Built for a machine other than i386, which the loader check rejects with "not i386".
  x64.Machine = 0x8664;
  Write("x64.exe", x64.Make());
  TPeImageFixture noTable;
  // A resource id other than the one the loader check looks for, so the expected table (resource
  // 11111) is missing.
  noTable.ResourceId = 1;
  Write("notable.exe", noTable.Make());
  TPeImageFixture bigTable;
  // The resource grows to 45 bytes where the check expects 44.
  bigTable.ResourceData.resize(45);
  Write("bigtable.exe", bigTable.Make());
  TPeImageFixture dll;
  dll.Characteristics = 0x2102;
  Write("library.dll", dll.Make());
  TPeImageFixture object;
  object.Characteristics = 0x0100;
  Write("object.exe", object.Make());
  // "appended" is 8 bytes, matching the expected "holds 8 bytes after its image".
  Write("trailing.exe", TPeImageFixture().Make() + "appended");
  // A signature's certificate table, as a signing tool appends it.
  std::string signedLoader = TPeImageFixture().Make();
  // In the PE format, the optional header begins 24 bytes past the PE offset (signature and COFF
  // header), and a PE32 optional header has 96 bytes before its data directories; +32 is the fifth
  // 8-byte directory, the certificate table. Its offset is set to the file's current size.
  PutU32LE(&signedLoader[TPeImageFixture::kPeOffset + 24 + 96 + 32], uint32_t(signedLoader.size()));
  // The table's size is 8, matching the 8 bytes of 'S' appended next.
  PutU32LE(&signedLoader[TPeImageFixture::kPeOffset + 24 + 96 + 36], 8);
  Write("signed.exe", signedLoader + std::string(8, 'S'));
  // A real setup, to be refused when given as the loader.
  ASSERT_EQ(Vellpack(BuildArgs("built.exe")).Status, kExitOk);
  Write("text.txt", "not an executable");

  const std::string en = Read("en.txt");
  // Replaces the first occurrence of `from` in en.txt; `from` must occur, since find's npos makes
  // std::string::replace throw std::out_of_range.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = en;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  Write("many.txt", en + "207=one too many\n");
  // The explicit length of 6 keeps the NUL, which a plain literal would end the string at.
  Write("nul-byte.txt", en + std::string("5=a\0b\n", 6));
  // A leading '#' makes the line a comment, so message 152 is absent.
  Write("no152.txt", replaced("152=", "# 152="));
  Write("percent.txt", en + "5=50%x\n");
  Write("argument.txt", replaced("%1. Do", "%1 into %2. Do"));
  // The same Name "en" as en.txt, so the language is given twice.
  Write("en2.txt", en);
  Write("EN-file.txt", replaced("Name=en", "Name=EN"));
  // The C++ literal is a backslash and 't'; the expected error names U+0009, so the file's escape
  // is decoded to a tab before the Name is checked.
  Write("tab-name.txt", replaced("Name=en", "Name=e\\tn"));
  Write("blank-name.txt", replaced("Name=en", "Name=en "));
  // "Name" in UTF-16, as Windows editors save "Unicode" text.
  Write("utf16.txt", std::string("\xFF\xFEN\0a\0m\0e\0", 10));
  // '=' in the name is refused for a depfile.
  Write("data=1.bin", "file data");

  fs::create_directory(Dir / "folder");
  std::vector<std::string> twice = BuildArgs();
  twice.insert(twice.end(), {"--language", Path("en2.txt")});
  std::vector<std::string> caseVariant = BuildArgs();
  caseVariant.insert(caseVariant.end(), {"--language", Path("EN-file.txt")});
  std::vector<std::string> warningsAsErrors = With({{"--title-code-page", "932"}});
  warningsAsErrors.push_back("--warnings-as-errors");
  // After "--", "--quiet" is an operand, and build takes no operands.
  std::vector<std::string> afterOptions = BuildArgs();
  afterOptions.insert(afterOptions.end(), {"--", "--quiet"});
  // Sparse: the size alone is refused, before anything is read.
  {
    std::ofstream(Dir / "huge.bin");
    // Just under 4 GiB: with the loader and the engine in front, the data's offsets would pass 4
    // GiB.
    fs::resize_file(Dir / "huge.bin", (uint64_t(4) << 30) - 1000);
    std::ofstream(Dir / "huge.exe");
    // Exactly 2 GiB, already above the engine's limit of "2 GiB at most".
    fs::resize_file(Dir / "huge.exe", uint64_t(2) << 30);
  }
  Write("setup.exe", "old contents");
  // hard-link.bin is setup.exe under another name; as file data it would be overwritten by the
  // output, so it is refused as the file data even though its name differs.
  fs::create_hard_link(Dir / "setup.exe", Dir / "hard-link.bin");

  // For each case ExpectRefused checks the status, the message in stderr, an empty stdout, and an
  // unchanged folder snapshot.
  ExpectRefused({
      // Loaders that are not the loader as built.
      {With({{"--loader", Path("missing.exe")}}), kExitFailure, "cannot read the loader " + Path("missing.exe") + kNoSuchFile},
      {With({{"--loader", Path("text.txt")}}), kExitFailure, "not a Windows executable (no MZ header)"},
      {With({{"--loader", Path("x64.exe")}}), kExitFailure, "not i386"},
      {With({{"--loader", Path("notable.exe")}}), kExitFailure, "has no resource 11111"},
      {With({{"--loader", Path("bigtable.exe")}}), kExitFailure, "is 45 bytes, not 44"},
      {With({{"--loader", Path("built.exe")}}), kExitFailure,
       "the loader " + Path("built.exe") + ": this is a setup made by vellpack, not the loader as built; "
       "'vellpack inspect' shows what it holds"},
      {With({{"--loader", Path("signed.exe")}}), kExitFailure, "the loader is signed"},
      {With({{"--loader", Path("trailing.exe")}}), kExitFailure, "holds 8 bytes after its image"},
      // Engines Windows cannot start.
      {With({{"--engine", Path("library.dll")}}), kExitFailure,
       "the setup engine " + Path("library.dll") + ": a DLL, not a program"},
      {With({{"--engine", Path("object.exe")}}), kExitFailure, "not an executable image"},
      {With({{"--engine", Path("folder")}}), kExitFailure,
       "cannot read the setup engine " + Path("folder") + ": it is a directory, not a file"},
      {With({{"--engine", Path("text.txt")}}), kExitFailure, "no MZ header"},
      {With({{"--engine", Path("huge.exe")}}), kExitFailure, "is too large (2 GiB at most)"},
      // Language files the loader could not show right.
      {With({{"--language", Path("many.txt")}}), kExitFailure, "message 207 does not exist"},
      {With({{"--language", Path("nul-byte.txt")}}), kExitFailure, "NUL byte"},
      {With({{"--language", Path("no152.txt")}}), kExitFailure,
       Path("no152.txt") + ": message 152 (text of the startup prompt) is missing"},
      {With({{"--language", Path("percent.txt")}}), kExitFailure,
       Path("percent.txt") + ":17: message 5: unknown sequence \"%x\""},
      {With({{"--language", Path("argument.txt")}}), kExitFailure,
       Path("argument.txt") + ":16: message 152 (text of the startup prompt) uses %2"},
      {twice, kExitFailure, "\"en\" is given twice"},
      // Names the loader's /Lang= could not tell apart or could not be given.
      {caseVariant, kExitFailure,
       Path("EN-file.txt") + ": language \"EN\" is given twice (as \"en\" before: the loader's /Lang= ignores the "
       "case of letters)"},
      {With({{"--language", Path("tab-name.txt")}}), kExitFailure,
       "Name holds a control character (U+0009), which /Lang= cannot give"},
      {With({{"--language", Path("blank-name.txt")}}), kExitFailure,
       "Name \"en \" begins or ends with a blank, which /Lang= cannot give"},
      {With({{"--language", Path("utf16.txt")}}), kExitFailure,
       Path("utf16.txt") + ": the file is UTF-16, not UTF-8; save it as UTF-8"},
      // Names a depfile cannot carry, before anything is written.
      {With({{"-o", Path("a;b.exe")}, {"--depfile", Path("setup.d")}}), kExitFailure,
       "--depfile: the setup " + Path("a;b.exe") + " cannot be named in a depfile that Make and Ninja read alike: "
       "it holds ';'"},
      {With({{"--file-data", Path("data=1.bin")}, {"--depfile", Path("setup.d")}}), kExitFailure,
       "--depfile: the file data " + Path("data=1.bin") + " cannot be named"},
      // A warning that is made an error.
      {warningsAsErrors, kExitFailure,
       "no language of this setup uses code page 932, the title's; the title reads right only on systems of that "
       "code page\nvellpack: nothing was written: --warnings-as-errors makes this warning an error"},
      // Data that cannot be taken whole.
      {With({{"--file-data", Path("missing.bin")}}), kExitFailure, "cannot read the file data"},
      {With({{"--file-data", Path("huge.bin")}}), kExitFailure, "its offsets reach 4 GiB at most"},
      // Titles.
      {With({{"--title", "Caf\xC3\xA9"}}), kExitFailure, "cannot be written in code page 0 (ASCII only) (see --title-code-page)"},
      {With({{"--title", "Caf\xE9"}}), kExitFailure, "the title (--title) is not valid UTF-8"},
      {With({{"--title", ""}}), kExitUsage, "--title is empty"},
      // Outputs that cannot be replaced safely.
      {With({{"-o", Path("folder")}}), kExitFailure, "cannot write the setup to " + Path("folder") + ": it is a directory"},
      {With({{"-o", Path("engine.exe")}}), kExitFailure,
       "it is the setup engine " + Path("engine.exe") + "; vellpack does not overwrite its inputs"},
      {With({{"-o", Path("folder/../loader.exe")}}), kExitFailure, "it is the loader " + Path("loader.exe")},
      {With({{"-o", Path("de.txt")}}), kExitFailure, "it is the language file " + Path("de.txt")},
      // The same file under another name.
      {With({{"--file-data", Path("hard-link.bin")}}), kExitFailure, "it is the file data " + Path("hard-link.bin")},
      {With({{"-o", Path("nowhere/setup.exe")}}), kExitFailure,
       "cannot create a file in " + Path("nowhere") + " to write " + Path("nowhere/setup.exe") + kNoSuchFile},
      // Usage.
      {{"build"}, kExitUsage,
       "--loader, --engine, --title, --language and --output are required (this vellpack is not installed with a loader)"},
      {With({{"--title-code-page", "437"}}), kExitUsage, "--title-code-page takes 0, 874"},
      {With({{"--lang-detect", "3"}}), kExitUsage, "--lang-detect takes"},
      {With({{"--startup-prompt", "maybe"}}), kExitUsage, "--startup-prompt takes"},
      {With({{"--bogus", "x"}}), kExitUsage, "unknown argument \"--bogus\""},
      {afterOptions, kExitUsage, "build takes only options, not \"--quiet\""},
  });
}

// Setups the loader accepts but that may not work as meant are built, with
// a warning.
TEST(SetupWarnings, NameWhatMayNotWorkAsMeant) {
  // en is stored in code page 0 and de in 1252, which decides whether the title's code page
  // matches some language.
  const std::vector<TLanguageInput> languages = {{"en", 0x0409, 0, ""}, {"de", 0x0407, 1252, ""}};
  // 2 GiB is the first offset that warns: k2G - 1 gives no warning, k2G does.
  const uint64_t k2G = uint64_t(1) << 31;
  const struct {
    std::string title;
    uint32_t codePage;
    uint64_t headerOffset;
    std::vector<std::string> warnings;
  } cases[] = {
      {std::string(100, 'T'), 0, k2G - 1, {}},
      {"Caf\xC3\xA9", 1252, 1000, {}},  // de is stored in 1252
      {std::string(99, 'T') + "\xC3\xA9\xC3\xA9", 0, 1000,
       {"the title is 101 characters long; the startup prompt shows about 100 in one line"}},
      {"T", 932, 1000,
       {"no language of this setup uses code page 932, the title's; the title reads right only on systems of that "
        "code page"}},
      {"T", 0, k2G,
       {"the setup data begins at offset 2147483648, beyond 2 GiB; the setup engine receives the header offset as "
        "a negative number"}},
      {"Tools\tExtras\n", 0, 1000,
       {"the title holds a control character (U+0009), which the startup prompt shows as it is"}},
      {"Tools \xC2\x85", 0, 1000,
       {"the title holds a control character (U+0085), which the startup prompt shows as it is"}},
      {"   ", 0, 1000, {"the title is only blanks; the startup prompt names nothing"}},
      {"\xE3\x80\x80", 0, 1000, {"the title is only blanks; the startup prompt names nothing"}},
      {" Tools", 0, 1000, {"the title begins or ends with a blank"}},
      {"Tools\xC2\xA0", 0, 1000, {"the title begins or ends with a blank"}},
      {"Tools and Extras", 0, 1000, {}},
  };
  // A fresh command per case; the warnings must equal the expected list exactly, in order, and an
  // empty list means none.
  for (const auto& c : cases) {
    TBuildCommand command;
    command.Title = c.title;
    command.TitleCodePage = c.codePage;
    EXPECT_EQ(SetupWarnings(command, languages, c.headerOffset), c.warnings) << c.title;
  }
}

TEST_F(VellpackCli, WarnsOnStderrAndBuilds) {
  // A warning alone does not stop the build: status 0, the message on stderr with the "vellpack:
  // warning: " prefix, and a setup that inspect accepts.
  const TRun r = Vellpack(With({{"--title-code-page", "932"}}));
  EXPECT_EQ(r.Status, kExitOk) << r.Err;
  EXPECT_EQ(r.Err,
            "vellpack: warning: no language of this setup uses code page 932, the title's; the title reads right "
            "only on systems of that code page\n");
  EXPECT_EQ(Vellpack({"inspect", "-q", Path("setup.exe")}).Status, kExitOk);
}

// The depfile names the setup as made from every file read, the installed
// loader and languages included, in words that Make and Ninja read back
// whole: a space and '#' escaped, '$' doubled.
TEST_F(VellpackCli, DepfileListsEveryInput) {
  // The share folder's name holds a space, '#' and '$', so the installed files' paths need
  // escaping in the depfile.
  const fs::path share = Dir / "my share #1 $x";
  fs::create_directories(share / "languages");
  fs::copy_file(Dir / "loader.exe", share / "loader.exe");
  fs::copy_file(Dir / "en.txt", share / "languages" / "en.txt");
  const std::string shareDir = Utf8FromPath(share);
  // Character 1 of "a" joined with "b" is the system's separator.
  const std::string separator = Joined("a", "b").substr(1, 1);
  // Only the share folder part is escaped: a space and '#' get a backslash and '$' is doubled.
  // Path and Utf8FromPath(Dir) are used as they are, so the test folder's own path must need no
  // escaping.
  const std::string escapedShare = Utf8FromPath(Dir) + separator + "my\\ share\\ \\#1\\ $$x";
  const std::string installedLoader = escapedShare + separator + "loader.exe";
  const std::string installedEn = escapedShare + separator + "languages" + separator + "en.txt";
  // "en" is installed and de.txt is a file, so the two are listed as an installed path and as
  // given.
  const std::vector<std::string> common = {"build",      "--engine", Path("engine.exe"), "--title",   "Demo 1.0",
                                           "--language", "en",       "--language",       Path("de.txt")};
  const struct {
    std::vector<std::string> extra;
    std::string depfile;
  } cases[] = {
      {{"-o", Path("setup.exe")},
       Path("setup.exe") + ": \\\n  " + installedLoader + " \\\n  " + Path("engine.exe") + " \\\n  " + installedEn +
           " \\\n  " + Path("de.txt") + "\n"},
      {{"--file-data", Path("data.bin"), "--block2", Path("engine.exe"), "--loader", Path("loader.exe"), "-o",
        Path("a b.exe")},
       Path("a\\ b.exe") + ": \\\n  " + Path("loader.exe") + " \\\n  " + Path("engine.exe") + " \\\n  " + installedEn +
           " \\\n  " + Path("de.txt") + " \\\n  " + Path("data.bin") + " \\\n  " + Path("engine.exe") + "\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = common;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.insert(args.end(), {"--depfile", Path("setup.d")});
    const TRun r = Vellpack(args, shareDir);
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_EQ(Read("setup.d"), c.depfile);
  }

  // Neither an input nor the setup is given up for the depfile.
  const struct {
    std::string depfile;
    std::string message;
  } refused[] = {
      {Path("engine.exe"), "cannot write the depfile to " + Path("engine.exe") + ": it is the setup engine"},
      {Path("setup.exe"),
       "cannot write the depfile to " + Path("setup.exe") + ": the setup is written there"},
  };
  // A depfile that would replace an input or the setup itself is refused.
  for (const auto& c : refused) {
    std::vector<std::string> args = common;
    args.insert(args.end(), {"-o", Path("setup.exe"), "--depfile", c.depfile});
    const TRun r = Vellpack(args, shareDir);
    EXPECT_EQ(r.Status, kExitFailure);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
  }
  // The engine is intact: still the fixture image plus its 5000 bytes.
  EXPECT_EQ(Read("engine.exe").size(), TPeImageFixture().Make().size() + 5000);
  // The setup from the first case above survived both refusals.
  EXPECT_EQ(Vellpack({"inspect", "-q", Path("setup.exe")}).Status, kExitOk);
}

TEST_F(VellpackCli, UsageErrorsAndHelp) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* text;
  } cases[] = {
      {{}, kExitUsage, "no command given"},
      {{"pack"}, kExitUsage, "unknown command \"pack\""},
      {{"build", "--loader", "x"}, kExitUsage, "--engine, --title, --language and --output are required\n"},
      {{"build", "--title"}, kExitUsage, "--title needs a value"},
      {{"build", "--engine="}, kExitUsage, "--engine is empty"},
      {{"build", "--depfile="}, kExitUsage, "--depfile is empty"},
      {{"build", "-q", "-v"}, kExitUsage, "--quiet and --verbose exclude each other"},
      {{"inspect"}, kExitUsage, "inspect needs a file"},
      {{"inspect", "a", "b"}, kExitUsage, "inspect takes one file"},
      {{"--help"}, kExitOk, "languages  list the languages installed with vellpack"},
      {{"--version"}, kExitOk, "vellpack " VELL_VERSION "\n"},
      {{"inspect", "--xml", "a"}, kExitUsage, "unknown option \"--xml\""},
      {{"build", "--help"}, kExitOk, "--startup-prompt on|off"},
      {{"build", "--help"}, kExitOk, "--depfile FILE"},
      {{"build", "-h"}, kExitOk, "--help, -h               show this text"},
      {{"build", "--help"}, kExitOk, "--warnings-as-errors"},
      {{"inspect", "-h"}, kExitOk, "Usage: vellpack inspect [--json] [--quiet | --verbose] [--] FILE"},
      {{"--help"}, kExitOk, "An argument @FILE is replaced by the lines of FILE"},
      {{"inspect", "--help"}, kExitOk, "3 when the file\ncannot be read"},
      {{"languages", "--help"}, kExitOk, "Usage: vellpack languages"},
  };
  for (const auto& c : cases) {
    const TRun r = Vellpack(c.args);
    EXPECT_EQ(r.Status, c.status);
    // Help and version text is searched on stdout and errors on stderr, chosen by the expected
    // status.
    EXPECT_NE((c.status == kExitOk ? r.Out : r.Err).find(c.text), std::string::npos) << r.Out << r.Err;
  }
}

// "--" ends the options; "@FILE" stands for the arguments in FILE, one per
// line, as Windows tools take long command lines.
TEST_F(VellpackCli, ResponseFilesAndTheEndOfOptions) {
  ASSERT_EQ(Vellpack(BuildArgs("plain.exe")).Status, kExitOk);
  // Each argument is followed by CRLF and an empty line, so a byte order mark, CR characters and
  // blank lines must all be ignored for the arguments to come out as BuildArgs.
  std::string lines = "\xEF\xBB\xBF";  // a byte order mark, as Windows editors write
  for (const std::string& arg : BuildArgs("from-file.exe")) lines += arg + "\r\n\r\n";
  Write("args.rsp", lines);
  Write("title.rsp", "--title\n@Demo 1.0\n");
  Write("utf16.rsp", std::string("\xFF\xFE-\0-\0", 6));
  // Length 16 keeps the NUL inside the second line, "--ti\0tle".
  Write("zero.rsp", std::string("build\n--ti\0tle\n", 16));
  // Copies of a good setup under names that begin with '-' and '@'.
  Write("-setup.exe", Read("plain.exe"));
  Write("@setup.exe", Read("plain.exe"));

  const TRun fromFile = Vellpack({"@" + Path("args.rsp")});
  ASSERT_EQ(fromFile.Status, kExitOk) << fromFile.Err;
  // The same arguments given through the file give the same bytes.
  EXPECT_TRUE(Read("from-file.exe") == Read("plain.exe"));
  // The lines of a response file are taken as they are: "@Demo 1.0" is a
  // title, not another file.
  std::vector<std::string> args = BuildArgs("at-title.exe");
  // title.rsp puts "@Demo 1.0" after --title; lines inside a response file are not expanded again,
  // so it becomes the title as is.
  args.push_back("@" + Path("title.rsp"));
  ASSERT_EQ(Vellpack(args).Status, kExitOk);
  EXPECT_NE(Vellpack({"inspect", Path("at-title.exe")}).Out.find("InstallTitle       \"@Demo 1.0\""),
            std::string::npos);

  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // found in stderr; "" for nothing
  } cases[] = {
      {{"inspect", "-q", "--", Path("-setup.exe")}, kExitOk, ""},
      {{"inspect", "--", Path("@setup.exe"), "-q"}, kExitUsage, "inspect takes one file"},
      {{"inspect", "-q", "--", "-setup.exe"}, kExitCannotRead, "cannot read the setup executable -setup.exe"},
      {{"inspect", "-setup.exe"}, kExitUsage, "unknown option \"-setup.exe\" (after --, a file may begin with -)"},
      {{"inspect", "--", "--help"}, kExitCannotRead, "cannot read the setup executable --help"},
      {{"languages", "--"}, kExitFailure, "no languages are installed"},
      {{"@" + Path("missing.rsp")}, kExitUsage, "cannot read the response file " + Path("missing.rsp") + kNoSuchFile},
      {{"@" + Path("utf16.rsp")}, kExitUsage,
       "the response file " + Path("utf16.rsp") + " is UTF-16, not UTF-8; save it as UTF-8"},
      {{"@" + Path("zero.rsp")}, kExitUsage, Path("zero.rsp") + ":2: the line holds a NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const TRun r = Vellpack(c.args);
    EXPECT_EQ(r.Status, c.status);
    if (c.err.empty()) EXPECT_EQ(r.Err, "");
    else EXPECT_NE(r.Err.find(c.err), std::string::npos) << r.Err;
  }
}

// A name of 249 to 255 bytes is legal, and a temporary name beside it must
// fit the folder too: the setup and the depfile are written whole.
TEST_F(VellpackCli, WritesOutputsWithTheLongestNames) {
  // Each output and depfile name is at most 255 bytes: 251 's' + ".exe" is 255, 253 'd' + ".d" is
  // 255, 245 + 4 is 249.
  const struct {
    std::string output;
    std::string depfile;
  } cases[] = {
      {std::string(251, 's') + ".exe", std::string(253, 'd') + ".d"},
      {std::string(245, 's') + ".exe", "setup.d"},
      // Cut at a character's start: 127 two-byte characters and one more.
      {[] {
         std::string name;
         for (int i = 0; i < 127; ++i) name += "\xC3\xA9";
         return name + "x";
       }(),
       std::string(255, 'd')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.size());
    std::vector<std::string> args = BuildArgs(c.output);
    args.insert(args.end(), {"-q", "--depfile", Path(c.depfile)});
    const TRun r = Vellpack(args);
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_EQ(Vellpack({"inspect", "-q", Path(c.output)}).Status, kExitOk);
    // The depfile starts with the full output path followed by ':'.
    EXPECT_EQ(Read(c.depfile).rfind(Path(c.output) + ":", 0), 0u);
    // Removing both outputs each round lets the final count show that no temporary file was left.
    fs::remove(Dir / PathFromUtf8(c.output));
    fs::remove(Dir / PathFromUtf8(c.depfile));
  }
  // Five entries: only the files SetUp wrote remain.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Dir), {}).size(), 5u) << "no temporary file is left";
}

}  // namespace
}  // namespace vell
