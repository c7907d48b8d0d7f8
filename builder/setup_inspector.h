#pragma once
// Reads a setup executable the way the loader does and reports every check
// with its outcome. The verdicts come from the loader's own code, run on the
// file's bytes in memory, so the inspector agrees with the loader by
// construction; its own walk of the structure only adds where a defect lies.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

enum TCheckOutcome : uint8_t { coPassed, coFailed, coSkipped };

struct TInspectCheck {
  std::string Name;  // one of the kCheck... names below
  TCheckOutcome Outcome = coSkipped;
  bool HasOffset = false;
  uint64_t Offset = 0;  // file offset of the defect, when known
  std::string Detail;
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
};

struct TInspectReport {
  std::vector<TInspectCheck> Checks;
  std::string Text;  // the whole report for a reader, checks and fields

  // True when no check failed: the loader accepts the file whichever of its
  // languages it chooses.
  bool Accepted() const;
  // The loader's first objection, or null.
  const TInspectCheck* FirstFailure() const;
  const TInspectCheck* Find(const std::string& name) const;
};

// Never raises for any content of `file`.
TInspectReport InspectSetup(std::string_view file, const TInspectOptions& options = {});

}  // namespace vell
