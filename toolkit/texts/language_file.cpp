/*
 * Turns a translator's language file into a TLanguageText in two passes. The first pass splits the
 * UTF-8 at line feeds and dispatches each KEY=VALUE line on its key. It keeps header values and
 * message texts in UTF-8 with their line numbers, and throws per-line faults as TLineError; the
 * catch at the bottom of the loop adds the source name and line to each. The second pass runs once
 * the header is complete: it encodes Name, NativeName and every text into the code page, and
 * checks that each text the loader shows is present and not empty.
 */
#include "toolkit/texts/language_file.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/loader_messages.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/texts/ansi_encoding.h"
#include "toolkit/texts/code_pages.h"
#include "toolkit/texts/utf8.h"

namespace vell {

namespace {

// A fault without its place; only ParseLanguageText's line loop catches it and turns it into an
// EBuildError that names the line.
class TLineError : public std::exception {
 public:
  explicit TLineError(std::string problem) : Problem(std::move(problem)) {}
  const char* what() const noexcept override { return Problem.c_str(); }
  std::string Problem;
};

std::string Unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) throw TLineError("a backslash ends the line (write \\\\ for one backslash)");
    switch (value[i]) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: throw TLineError(std::string("unknown escape \\") + value[i]);
    }
  }
  return out;
}

// Decimal, or hexadecimal after 0x; the whole value, at most 32 bits.
uint32_t ParseNumber(std::string_view written, const char* what) {
  std::string_view text = written;
  int base = 10;
  // A bare "0x" is too short for the prefix, so it is read as decimal and fails at the x with "is
  // not a number: 0x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) throw TLineError(std::string(what) + " needs a number");
  uint64_t value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      throw TLineError(std::string(what) + " is not a number: " + std::string(written));
    }
    value = value * uint64_t(base) + uint64_t(digit);
    // The check runs after every digit, so value stays far below 64-bit overflow; "0x100000000"
    // reaches 2^32 at its last digit and is refused.
    if (value > 0xFFFFFFFFu) throw TLineError(std::string(what) + " does not fit 32 bits");
  }
  return uint32_t(value);
}

// A message number key: one to three digits naming 0 to 206.
std::optional<int> MessageNumber(std::string_view key) {
  // A key longer than three characters is no message key, so "1234" falls through to the
  // unknown-key error; "047" reads as 47, and the caller checks the upper bound.
  if (key.empty() || key.size() > 3) return std::nullopt;
  int n = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A name the user types after /Lang=: no control character can be typed
// there, and blanks at its ends are lost to the command line.
void CheckLanguageName(const std::string& name) {
  if (name.empty()) throw TLineError("Name is empty");
  for (const char c : name) {
    // Bytes from 0x80 up pass, so UTF-8 letters are allowed; a tab counts as a control character
    // here, so the end check below only needs to look for the space.
    if (uint8_t(c) < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", unsigned(uint8_t(c)));
      throw TLineError(std::string("Name holds a control character (") + code + "), which /Lang= cannot give");
    }
  }
  if (name.front() == ' ' || name.back() == ' ')
    throw TLineError("Name \"" + name + "\" begins or ends with a blank, which /Lang= cannot give");
}

// A value kept in UTF-8 until the code page is known, with its line so that a later encoding fault
// can still name it.
struct TPendingText {
  std::string Utf8;
  int Line = 0;
};

// What the loader does with each text it shows: its place on the screen,
// and the arguments %1 to %9 it passes (bit n for %n).
struct TShownText {
  TLoaderMessage Number;
  const char* Role;
  uint16_t Arguments;
};
// The order of these entries is also the order in which missing or empty shown texts are reported.
// MsgWin32ErrorFormat's 1 << 1 | 1 << 2 | 1 << 3 is 0x0E, meaning %1, %2 and %3; bit 0 is never
// set.
constexpr TShownText kShownTexts[] = {
    {MsgDirCreateFailed, "failure text when the temporary directory cannot be created", 1 << 1},
    {MsgRestartFailed, "box text when Windows cannot be restarted", 0},
    {MsgErrorCaption, "caption of error boxes", 0},
    {MsgTooManyFilesInDir, "error when no free temporary directory name is found", 1 << 1},
    {MsgWin32ErrorFormat, "text of every system error", 1 << 1 | 1 << 2 | 1 << 3},
    {MsgTempFileCreateFailed, "what failed when the engine file cannot be written", 0},
    {MsgTempExecFailed, "what failed when the engine cannot be started", 0},
    {MsgAppTitle, "caption of the startup prompt", 0},
    {MsgDataCorrupt, "text when the setup files are damaged", 0},
    {MsgStartupPrompt, "text of the startup prompt", 1 << 1},
};

// Linear search; null means the loader does not show the text, and CheckPercentSequences then
// checks only the form of each %.
const TShownText* ShownText(int number) {
  for (const TShownText& t : kShownTexts)
    if (t.Number == number) return &t;
  return nullptr;
}

std::string ArgumentList(uint16_t arguments) {
  std::string list;
  for (int n = 1; n <= 9; ++n) {
    if (!(arguments & 1 << n)) continue;
    list += list.empty() ? "" : " ";
    list += "%" + std::to_string(n);
  }
  return list;
}

// Holds message `number`'s text to the % sequences the loader knows: %1
// to %9 (and for a text the loader shows, only the arguments it passes)
// and %% for a percent sign.
void CheckPercentSequences(int number, std::string_view text) {
  const TShownText* shown = ShownText(number);
  const std::string message = "message " + std::to_string(number);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 == text.size()) throw TLineError(message + ": a lone % ends the text (write %% for a percent sign)");
    // Reading the next character here also consumes it, so "%%1" is a percent sign followed by a
    // literal 1, not a reference.
    const char next = text[++i];
    if (next == '%') continue;
    if (next < '1' || next > '9') {
      // The whole character after the %, which may take several bytes.
      const uint8_t lead = uint8_t(next);
      // The length comes from the UTF-8 lead byte: 0xC3 gives 2, so "%é" is quoted whole; substr
      // stops at the text's end if the sequence is cut short.
      const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      throw TLineError(message + ": unknown sequence \"%" + std::string(text.substr(i, length)) +
                       "\" (%1 to %9 are arguments, %% is a percent sign)");
    }
    if (shown && !(shown->Arguments & 1 << (next - '0'))) {
      const std::string passed = ArgumentList(shown->Arguments);
      throw TLineError(message + " (" + shown->Role + ") uses %" + next + ", which the loader never fills" +
                       (passed.empty() ? std::string(" (it passes no arguments; write %% for a percent sign)")
                                       : " (it passes " + passed + ")"));
    }
  }
}

}  // namespace

TLanguageText ParseLanguageText(std::string_view utf8, const std::string& sourceName) {
  // Windows editors save "Unicode" as UTF-16, whose NUL bytes would
  // otherwise be the first fault found.
  if (LooksLikeUtf16(utf8)) throw EBuildError(sourceName + ": the file is UTF-16, not UTF-8; save it as UTF-8");
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  std::optional<std::string> name;
  int nameLine = 0;
  std::optional<uint32_t> langId;
  std::optional<uint32_t> codePage;
  std::optional<TPendingText> nativeName;
  // One slot per message number; an empty optional marks a message the file has not yet given,
  // which is how duplicates are caught.
  std::vector<std::optional<TPendingText>> texts(kLoaderMessageCount);
  int lineNumber = 0;
  const auto fail = [&](int line, const std::string& problem) -> EBuildError {
    return EBuildError(sourceName + ":" + std::to_string(line) + ": " + problem);
  };

  // A last line without a line feed is still read, since end falls back to the size; a final line
  // feed adds no empty line, because start then equals the size.
  for (size_t start = 0; start < utf8.size();) {
    ++lineNumber;
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    try {
      if (line.find('\0') != std::string_view::npos) throw TLineError("the line holds a NUL byte");
      const std::string_view trimmed = TrimBlanks(line);
      // Blank and comment lines are skipped only after lineNumber has counted them, so later
      // errors still point at the right line.
      if (trimmed.empty() || trimmed.front() == '#') continue;
      // The first = splits the line, so a value may itself hold =. The key is trimmed but the
      // value is not: a text keeps its surrounding blanks, and a Name with them is refused.
      const size_t equals = line.find('=');
      if (equals == std::string_view::npos) throw TLineError("expected KEY=VALUE");
      const std::string_view key = TrimBlanks(line.substr(0, equals));
      const std::string_view value = line.substr(equals + 1);
      // Numeric keys are tried first; any key of one to three digits is a message number and never
      // reaches the named keys.
      if (const auto number = MessageNumber(key)) {
        if (*number >= kLoaderMessageCount) {
          throw TLineError("message " + std::to_string(*number) + " does not exist (0 to 206)");
        }
        auto& slot = texts[size_t(*number)];
        if (slot) throw TLineError("message " + std::to_string(*number) + " is given twice");
        slot = TPendingText{Unescape(value), lineNumber};
        CheckPercentSequences(*number, slot->Utf8);
      } else if (key == "Name") {
        if (name) throw TLineError("Name is given twice");
        name = Unescape(value);
        nameLine = lineNumber;
        CheckLanguageName(*name);
      } else if (key == "NativeName") {
        if (nativeName) throw TLineError("NativeName is given twice");
        nativeName = TPendingText{Unescape(value), lineNumber};
      } else if (key == "LangId") {
        if (langId) throw TLineError("LangId is given twice");
        langId = ParseNumber(TrimBlanks(value), "LangId");
      } else if (key == "CodePage") {
        if (codePage) throw TLineError("CodePage is given twice");
        codePage = ParseNumber(TrimBlanks(value), "CodePage");
        if (!IsSupportedCodePage(*codePage)) {
          throw TLineError(UnsupportedCodePageText(*codePage));
        }
      } else {
        throw TLineError("unknown key \"" + std::string(key) + "\"");
      }
    } catch (const TLineError& e) {
      throw fail(lineNumber, e.Problem);
    }
  }

  // Checked in this order, so a file lacking all three reports Name.
  if (!name) throw EBuildError(sourceName + ": Name is missing");
  if (!langId) throw EBuildError(sourceName + ": LangId is missing");
  if (!codePage) throw EBuildError(sourceName + ": CodePage is missing");

  // Encoded only now, since CodePage may come after the texts.
  TLanguageText result;
  result.LangId = *langId;
  result.CodePage = *codePage;
  try {
    result.Name = EncodeAnsi(*name, *codePage);
  } catch (const EBuildError& e) {
    throw fail(nameLine, e.what());
  }
  if (nativeName) {
    // Kept as UTF-8 for listings, but held to the code page like every
    // other text of the language.
    try {
      // The encoded bytes are thrown away; this call only checks the name, and the UTF-8 is what
      // gets stored.
      EncodeAnsi(nativeName->Utf8, *codePage);
    } catch (const EBuildError& e) {
      throw fail(nativeName->Line, std::string("NativeName: ") + e.what());
    }
    result.NativeName = nativeName->Utf8;
  }
  // Resized to the full count, so every message absent from the file stays an empty string.
  result.Texts.resize(kLoaderMessageCount);
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i]) continue;
    try {
      result.Texts[i] = EncodeAnsi(texts[i]->Utf8, *codePage);
    } catch (const EBuildError& e) {
      throw fail(texts[i]->Line, e.what());
    }
  }
  // This runs after all encoding, so an unencodable text anywhere is reported before a missing
  // shown text. A missing text has no line to name; an empty one reports the line it was given on.
  for (const TShownText& shown : kShownTexts) {
    const auto& text = texts[size_t(shown.Number)];
    const std::string what = "message " + std::to_string(int(shown.Number)) + " (" + shown.Role + ")";
    if (!text) throw EBuildError(sourceName + ": " + what + " is missing; the loader shows it");
    if (text->Utf8.empty()) throw fail(text->Line, what + " is empty; the loader shows it");
  }
  return result;
}

TLanguageText ReadLanguageFile(const std::string& path) {
  // Binary mode hands the parser the bytes unchanged; the parser strips CRs and the byte order
  // mark itself.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EBuildError(path + ": cannot open the language file");
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) throw EBuildError(path + ": cannot read the language file");
  return ParseLanguageText(contents.str(), path);
}

}  // namespace vell
