/*
 * Renders an inspection report as JSON built by hand from strings. RenderInspectJson turns each
 * part of the report into a value with a small helper (Check, Block, Language and so on), and
 * Object and Array join the finished values, so every value reaching them must already be JSON
 * text. Absent parts become null. Texts pass through TextForReport and then JsonString, and a
 * `_hex` field beside a text keeps the raw bytes whenever the shown text cannot give them back.
 */
#include "toolkit/inspector/inspect_json.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "toolkit/texts/ansi_encoding.h"
#include "toolkit/texts/utf8.h"

namespace vell {
namespace {

using TFields = std::vector<std::pair<const char*, std::string>>;

// `indent` puts each field on a line of its own.
std::string Object(const TFields& fields, const char* indent = nullptr) {
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    // The indent carries its own line break, as "\n  " does in RenderInspectJson, so the comma
    // needs no space after it.
    if (i) out += indent ? "," : ", ";
    if (indent) out += indent;
    out += JsonString(fields[i].first) + ": " + fields[i].second;
  }
  return out + (indent ? "\n}" : "}");
}

std::string Array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "]";
}

std::string Number(uint64_t value) { return std::to_string(value); }
std::string Number(int64_t value) { return std::to_string(value); }
std::string Bool(bool value) { return value ? "true" : "false"; }
const char kNull[] = "null";

std::string Hex(std::string_view bytes) {
  // Lower-case digits, unlike the upper-case \xNN escapes of TextForReport.
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (const char c : bytes) {
    out += kDigits[uint8_t(c) >> 4];
    out += kDigits[uint8_t(c) & 15];
  }
  return out;
}

// The stored bytes of a text in hex, for the `_hex` field beside it, when
// the text does not give them back exactly: code page 0 names no code page
// for bytes above ASCII, and a byte that starts no character of its code
// page reads as U+FFFD. Null when the text is exact.
std::string HexUnlessExact(uint32_t codePage, std::string_view bytes) {
  bool exact;
  if (codePage == 0) {
    // Code page 0 is exact only for pure ASCII, since TextForReport escapes every other byte.
    exact = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; });
  } else {
    // EF BF BD is U+FFFD encoded in UTF-8.
    exact = TextForReport(codePage, bytes).find("\xEF\xBF\xBD") == std::string::npos;
  }
  return exact ? kNull : JsonString(Hex(bytes));
}

// A text field and its `_hex` field.
void AddText(TFields& fields, const char* name, const char* hexName, uint32_t codePage, std::string_view bytes) {
  // The text is shown decoded, so JsonString receives UTF-8, or ASCII with \xNN escapes for code
  // page 0.
  fields.emplace_back(name, JsonString(TextForReport(codePage, bytes)));
  fields.emplace_back(hexName, HexUnlessExact(codePage, bytes));
}

std::string Check(const TInspectCheck& c) {
  // Any outcome other than coPassed or coFailed reads as not reached.
  const char* result = c.Outcome == coPassed ? "pass" : c.Outcome == coFailed ? "fail" : "not reached";
  // Indexed by Section, so the names must stay in the order of that field's values.
  static const char* const kSections[] = {"offset table", "container", "block 1", "message data", "engine"};
  return Object({{"name", JsonString(c.Name)},
                 {"section", JsonString(kSections[c.Section])},
                 {"result", JsonString(result)},
                 {"offset", c.HasOffset ? Number(c.Offset) : kNull},
                 {"detail", JsonString(c.Detail)}});
}

std::string Table(const TInspectReport& r) {
  if (!r.Table) return kNull;
  const TLoaderOffsetTable& t = *r.Table;
  TFields fields = {{"offset", Number(r.TableOffset)}};
  // The magic has no code page, so it goes through code page 0 and gets a magic_hex value whenever
  // it holds bytes above ASCII.
  AddText(fields, "magic", "magic_hex", 0, {reinterpret_cast<const char*>(t.Magic), sizeof t.Magic});
  fields.insert(fields.end(), {{"builder_magic", Bool(r.BuilderMagic)},
                 {"format_version", Number(uint64_t(t.FormatVersion))},
                 {"container_size", Number(uint64_t(t.ContainerSize))},
                 {"engine_block_offset", Number(uint64_t(t.EngineBlockOffset))},
                 {"engine_size", Number(uint64_t(t.EngineSize))},
                 {"engine_crc32", Number(uint64_t(t.EngineCRC32))},
                 {"header_offset", Number(uint64_t(t.HeaderOffset))},
                 {"file_data_offset", Number(uint64_t(t.FileDataOffset))},
                 {"table_crc32", Number(uint64_t(t.TableCRC32))}});
  return Object(fields);
}

std::string Block(const TInspectBlock& b) {
  const TBlockWalk& w = b.Walk;
  // `end` is given only for a sound block and `defect` (offset and text) only for an unsound one;
  // the other is null.
  return Object({{"name", JsonString(b.Name)},
                 {"offset", Number(w.Offset)},
                 {"header_read", Bool(w.HeaderRead)},
                 {"stored_size", Number(uint64_t(w.StoredSize))},
                 {"compressed", Bool(w.Compressed)},
                 {"sound_chunks", Number(uint64_t(w.ChunkCount))},
                 {"end", w.Sound ? Number(w.End) : kNull},
                 {"sound", Bool(w.Sound)},
                 {"defect", w.Sound ? kNull : Object({{"offset", Number(w.DefectOffset)}, {"text", JsonString(w.Defect)}})},
                 {"note", b.Note.empty() ? kNull : JsonString(b.Note)}});
}

std::string Header(const TInspectReport& r) {
  if (!r.Header) return kNull;
  const TInspectHeader& h = *r.Header;
  TFields fields;
  // The install title, like the magic, is reported with code page 0.
  AddText(fields, "install_title", "install_title_hex", 0, h.InstallTitle);
  // startup_prompt is true unless SkipStartupPrompt is set; language_count is cast to a signed
  // number and keeps its sign.
  fields.insert(fields.end(), {{"language_count", Number(int64_t(h.LanguageCount))},
                               {"lang_detect_mode", Number(uint64_t(h.LangDetectMode))},
                               {"startup_options", Number(uint64_t(h.StartupOptions))},
                               {"startup_prompt", Bool(!h.SkipStartupPrompt)}});
  return Object(fields);
}

std::string Language(const TInspectLanguage& l) {
  std::vector<std::string> texts;
  TFields inexact;  // by message number
  // The keys of `inexact` are const char* pointers into `numbers`. Sizing the vector before the
  // loop keeps it from reallocating, so those pointers stay valid until Object(inexact) reads
  // them.
  std::vector<std::string> numbers(l.Texts.size());
  for (size_t i = 0; i < l.Texts.size(); ++i) {
    texts.push_back(JsonString(TextForReport(l.CodePage, l.Texts[i])));
    const std::string hex = HexUnlessExact(l.CodePage, l.Texts[i]);
    numbers[i] = std::to_string(i);
    // Only texts whose shown form loses bytes get an entry, so texts_hex is {} when all texts are
    // exact. Example: text 3 holding an unmappable byte gives "3" mapped to its hex.
    if (hex != kNull) inexact.emplace_back(numbers[i].c_str(), hex);
  }
  TFields fields;
  AddText(fields, "name", "name_hex", 0, l.Name);
  fields.insert(fields.end(), {{"lang_id", Number(uint64_t(l.LangId))},
                               {"code_page", Number(uint64_t(l.CodePage))},
                               {"message_data_size", Number(uint64_t(l.MessageDataSize))},
                               {"texts_loaded", Bool(l.TextsLoaded)}});
  // Without loaded texts the prompt, texts and texts_hex are null, so the object keeps the same
  // set of fields.
  if (l.TextsLoaded) {
    AddText(fields, "startup_prompt", "startup_prompt_hex", l.CodePage, l.Prompt);
  } else {
    fields.insert(fields.end(), {{"startup_prompt", kNull}, {"startup_prompt_hex", kNull}});
  }
  fields.insert(fields.end(), {{"texts", l.TextsLoaded ? Array(texts) : kNull},
                               {"texts_hex", l.TextsLoaded ? Object(inexact) : kNull}});
  return Object(fields);
}

std::string Engine(const TInspectReport& r) {
  if (!r.Engine) return kNull;
  return Object({{"size", Number(uint64_t(r.Engine->Size))},
                 {"crc32_stored", Number(uint64_t(r.Engine->StoredCrc))},
                 {"crc32_restored", Number(uint64_t(r.Engine->RestoredCrc))}});
}

std::string Trailer(const TInspectReport& r) {
  if (!r.Trailer) return kNull;
  const TInspectTrailer& t = *r.Trailer;
  // part_of_setup_data is true when the certificate table does not lie after the container.
  const std::string signature =
      !t.HasCertificateTable ? kNull
                             : Object({{"offset", Number(t.CertificateOffset)},
                                       {"size", Number(uint64_t(t.CertificateSize))},
                                       {"part_of_setup_data", Bool(!t.CertificateAfterContainer)}});
  return Object({{"offset", Number(t.ContainerSize)}, {"size", Number(t.Bytes)}, {"signature", signature}});
}

std::string Verdict(const TInspectReport& r) {
  // A null result from FirstFailure is what makes the setup accepted.
  const TInspectCheck* failure = r.FirstFailure();
  return Object({{"accepted", Bool(!failure)},
                 {"first_failure", failure ? JsonString(failure->Name) : kNull},
                 {"offset", failure && failure->HasOffset ? Number(failure->Offset) : kNull}});
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const size_t n = DecodeUtf8At(text, i).Length;
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    // Multibyte sequences are copied as raw UTF-8, which JSON allows.
    if (n > 1) {
      out.append(text, i, n);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (uint8_t(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(uint8_t(c)));
      out += escaped;
    } else {
      out += c;
    }
    i += n;
  }
  return out + "\"";
}

std::string TextForReport(uint32_t codePage, std::string_view bytes) {
  // Other code pages are decoded by DecodeFromCodePage.
  if (codePage != 0) return DecodeFromCodePage(codePage, bytes);
  // Code page 0 names no code page (the title, the magic): keep such bytes
  // visible as escapes rather than guess a character for them.
  std::string out;
  for (const char c : bytes) {
    // Example: byte 0xE9 becomes the four ASCII characters \, x, E, 9, and JsonString then doubles
    // the backslash.
    if (uint8_t(c) < 0x80) {
      out += c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[uint8_t(c) >> 4];
      out += kHex[uint8_t(c) & 15];
    }
  }
  return out;
}

std::string RenderInspectJson(const TInspectReport& r, const std::string& path) {
  // The lists are rendered first, so each one becomes a single Array value of the top-level
  // object.
  std::vector<std::string> checks, blocks, languages;
  for (const TInspectCheck& c : r.Checks) checks.push_back(Check(c));
  for (const TInspectBlock& b : r.Blocks) blocks.push_back(Block(b));
  for (const TInspectLanguage& l : r.Languages) languages.push_back(Language(l));
  // Only the top-level object uses an indent, which puts each of its fields on its own line, and
  // the result ends with a newline. JsonString replaces bytes that are not UTF-8, so a path that
  // is not valid UTF-8 also gets its raw bytes in file_hex.
  return Object({{"file", JsonString(path)},
                 {"file_hex", IsValidUtf8(path) ? kNull : JsonString(Hex(path))},
                 {"size", Number(r.FileSize)},
                 {"vellpack_version", JsonString(r.Version)},
                 {"offset_table", Table(r)},
                 {"checks", Array(checks)},
                 {"loader_error", r.LoaderError.empty() ? kNull : JsonString(r.LoaderError)},
                 {"blocks", Array(blocks)},
                 {"header", Header(r)},
                 {"languages", Array(languages)},
                 {"engine", Engine(r)},
                 {"after_container", Trailer(r)},
                 {"verdict", Verdict(r)}},
                "\n  ") +
         "\n";
}

}  // namespace vell
