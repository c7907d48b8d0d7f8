#include "toolkit/texts/language_file.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "base/loader_messages.h"
#include "toolkit/pe/build_error.h"
#include "toolkit/texts/ansi_encoding.h"
#include "toolkit/texts/code_pages.h"

namespace vell {

namespace {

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
    if (value > 0xFFFFFFFFu) throw TLineError(std::string(what) + " does not fit 32 bits");
  }
  return uint32_t(value);
}

// A message number key: one to three digits naming 0 to 206.
std::optional<int> MessageNumber(std::string_view key) {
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

struct TPendingText {
  std::string Utf8;
  int Line = 0;
};

}  // namespace

TLanguageText ParseLanguageText(std::string_view utf8, const std::string& sourceName) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  std::optional<std::string> name;
  int nameLine = 0;
  std::optional<uint32_t> langId;
  std::optional<uint32_t> codePage;
  std::vector<std::optional<TPendingText>> texts(kLoaderMessageCount);
  int lineNumber = 0;
  const auto fail = [&](int line, const std::string& problem) -> EBuildError {
    return EBuildError(sourceName + ":" + std::to_string(line) + ": " + problem);
  };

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
      if (trimmed.empty() || trimmed.front() == '#') continue;
      const size_t equals = line.find('=');
      if (equals == std::string_view::npos) throw TLineError("expected KEY=VALUE");
      const std::string_view key = TrimBlanks(line.substr(0, equals));
      const std::string_view value = line.substr(equals + 1);
      if (const auto number = MessageNumber(key)) {
        if (*number >= kLoaderMessageCount) {
          throw TLineError("message " + std::to_string(*number) + " does not exist (0 to 206)");
        }
        auto& slot = texts[size_t(*number)];
        if (slot) throw TLineError("message " + std::to_string(*number) + " is given twice");
        slot = TPendingText{Unescape(value), lineNumber};
      } else if (key == "Name") {
        if (name) throw TLineError("Name is given twice");
        name = Unescape(value);
        nameLine = lineNumber;
        if (name->empty()) throw TLineError("Name is empty");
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
  result.Texts.resize(kLoaderMessageCount);
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i]) continue;
    try {
      result.Texts[i] = EncodeAnsi(texts[i]->Utf8, *codePage);
    } catch (const EBuildError& e) {
      throw fail(texts[i]->Line, e.what());
    }
  }
  return result;
}

TLanguageText ReadLanguageFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EBuildError(path + ": cannot open the language file");
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) throw EBuildError(path + ": cannot read the language file");
  return ParseLanguageText(contents.str(), path);
}

}  // namespace vell
