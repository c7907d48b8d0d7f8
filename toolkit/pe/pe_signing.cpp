#include "toolkit/pe/pe_signing.h"

#include "base/bytes.h"
#include "toolkit/pe/build_error.h"
#include "toolkit/pe/pe_resources.h"

namespace vell {
namespace {

constexpr uint32_t kCheckSumField = 64;   // in the PE32 optional header
constexpr uint32_t kRvaCountField = 92;
constexpr uint32_t kDirectories = 96;
constexpr uint32_t kSecurityDirectoryIndex = 4;

struct TOptionalHeader {
  uint64_t Offset = 0;
  uint16_t Size = 0;
};

// CheckPe32Image has made sure that the PE header and the optional header's
// declared size lie inside the image.
TOptionalHeader OptionalHeaderOf(std::string_view image) {
  CheckPe32Image(image);
  const uint32_t pe = GetU32LE(image.data() + 0x3C);
  const auto* size = reinterpret_cast<const uint8_t*>(image.data() + pe + 20);
  return {uint64_t(pe) + 24, uint16_t(size[0] | size[1] << 8)};
}

uint64_t CheckSumFieldOffset(std::string_view image) {
  const TOptionalHeader h = OptionalHeaderOf(image);
  if (h.Size < kCheckSumField + 4 || h.Offset + kCheckSumField + 4 > image.size())
    throw EBuildError("the optional header is too short to hold a checksum");
  return h.Offset + kCheckSumField;
}

}  // namespace

uint32_t ComputePeChecksum(std::string_view image) {
  const uint64_t field = CheckSumFieldOffset(image);
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
  // The field need not be word-aligned in a hostile image: zero it byte by byte.
  auto byteAt = [&](uint64_t i) -> uint32_t {
    return i >= image.size() || (i >= field && i < field + 4) ? 0 : bytes[i];
  };
  uint64_t sum = 0;
  for (uint64_t i = 0; i < image.size(); i += 2) {
    sum += byteAt(i) | byteAt(i + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return uint32_t(sum + image.size());
}

void StampPeChecksum(std::string& image) {
  const uint64_t field = CheckSumFieldOffset(image);
  PutU32LE(&image[field], ComputePeChecksum(image));
}

TPeCertificateTable FindCertificateTable(std::string_view image) {
  const TOptionalHeader h = OptionalHeaderOf(image);
  const uint64_t entry = h.Offset + kDirectories + 8 * kSecurityDirectoryIndex;
  TPeCertificateTable table;
  if (h.Size < entry + 8 - h.Offset || entry + 8 > image.size() ||
      GetU32LE(image.data() + h.Offset + kRvaCountField) <= kSecurityDirectoryIndex)
    return table;
  table.FileOffset = GetU32LE(image.data() + entry);
  table.Size = GetU32LE(image.data() + entry + 4);
  table.Present = table.FileOffset != 0 || table.Size != 0;
  return table;
}

}  // namespace vell
