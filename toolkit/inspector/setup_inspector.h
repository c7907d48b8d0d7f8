#pragma once
// Reads a setup executable the way the loader does and reports every check
// with its outcome. The verdicts come from the loader's own code, run on the
// file through the same file interface, so the inspector agrees with the
// loader by construction; its own walk of the structure only adds where a
// defect lies. Only what the loader reads is read, piece by piece: the file
// data is never touched, and memory does not grow with it.
// The findings are one structure; the text and the JSON report both render
// it (inspect_text.h, inspect_json.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "container/offset_table.h"
#include "toolkit/inspector/block_walker.h"

namespace vell {

enum TCheckOutcome : uint8_t { coPassed, coFailed, coSkipped };

// The part of the report a check belongs to, in file order.
enum TInspectSection : uint8_t { isTable, isContainer, isBlock1, isMessages, isEngine };

struct TInspectCheck {
  std::string Name;  // one of the kCheck... names below
  TCheckOutcome Outcome = coSkipped;
  bool HasOffset = false;
  uint64_t Offset = 0;  // file offset of the defect, when known
  std::string Detail;
  TInspectSection Section = isTable;
};

// Check names, in the order in which the loader meets them.
inline constexpr char kCheckResource[] = "offset table resource";
inline constexpr char kCheckVersion[] = "format version";
inline constexpr char kCheckTableCrc[] = "table CRC";
inline constexpr char kCheckFileSize[] = "file size";
inline constexpr char kCheckSignature[] = "signature";
inline constexpr char kCheckBlock1Header[] = "block 1 header";
inline constexpr char kCheckSetupRecords[] = "setup records";
inline constexpr char kCheckMessages[] = "messages";  // followed by the language's name
inline constexpr char kCheckEngineBlock[] = "engine block";
inline constexpr char kCheckEngineCrc[] = "engine CRC";

struct TInspectOptions {
  // Engines announced as larger are not decoded (for the fuzzer, whose
  // inputs may claim any size).
  uint32_t MaxEngineSize = 0xFFFFFFFF;
  // Told the part of the file about to be read ("block 2", "engine
  // block", ...), for a progress display.
  std::function<void(const char* part)> OnPart;
};

struct TInspectBlock {
  std::string Name;  // "block 1", "block 2", "engine block"
  TBlockWalk Walk;
  std::string Note;  // what the walk means for the loader, or ""
};

struct TInspectHeader {
  std::string InstallTitle;  // as stored, in no particular code page
  int32_t LanguageCount = 0;
  uint8_t LangDetectMode = 0;
  uint8_t StartupOptions = 0;
  bool SkipStartupPrompt = false;
};

struct TInspectLanguage {
  std::string Name;  // LangName as stored
  uint32_t LangId = 0;
  uint32_t CodePage = 0;
  size_t MessageDataSize = 0;
  bool TextsLoaded = false;  // the loader accepts the message data
  std::vector<std::string> Texts;  // all 207, in the language's code page
  std::string Prompt;              // the startup prompt with the title filled in
};

struct TInspectEngine {
  uint32_t Size = 0;
  uint32_t StoredCrc = 0;    // of the decoded bytes as stored
  uint32_t RestoredCrc = 0;  // after the call addresses are restored
};

// Bytes past ContainerSize: the loader never reads them. A signing tool puts
// its certificate table there.
struct TInspectTrailer {
  uint64_t ContainerSize = 0;
  uint64_t Bytes = 0;
  bool HasCertificateTable = false;
  uint64_t CertificateOffset = 0;
  uint32_t CertificateSize = 0;
  bool CertificateAfterContainer = false;  // lies whole between ContainerSize and the end
};

struct TInspectReport {
  std::string Version = VELL_VERSION;  // of the inspector
  uint64_t FileSize = 0;
  std::vector<TInspectCheck> Checks;

  std::optional<TLoaderOffsetTable> Table;
  uint64_t TableOffset = 0;
  bool BuilderMagic = false;
  std::string LoaderError;  // the loader's own text when its container check fails

  std::vector<TInspectBlock> Blocks;   // in file order, as far as they were walked
  std::optional<TInspectHeader> Header;
  bool MessagesRead = false;           // the languages' message data was checked
  std::vector<TInspectLanguage> Languages;
  std::optional<TInspectEngine> Engine;
  std::optional<TInspectTrailer> Trailer;  // once ContainerSize is known to fit the file

  std::string Text;  // the text report (RenderInspectText)

  // True when no check failed: the loader accepts the file whichever of its
  // languages it chooses.
  bool Accepted() const;
  // The loader's first objection, or null.
  const TInspectCheck* FirstFailure() const;
  const TInspectCheck* Find(const std::string& name) const;
};

class TCustomFile;

// Never raises for any content of `file`. A read fault of the file itself
// is reported as a failed check like a defect; the caller that owns the
// file tells the two apart.
TInspectReport InspectSetup(TCustomFile& file, const TInspectOptions& options = {});
TInspectReport InspectSetup(std::string_view file, const TInspectOptions& options = {});

}  // namespace vell
