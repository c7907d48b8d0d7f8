/*
 * Computes and stores a PE32 header checksum and locates the security directory entry.
 * PeChecksumFieldOffset validates the headers and bounds the four-byte CheckSum field.
 * ComputePeChecksum sums the bytes before and after that field, and StampPeChecksum writes the
 * result into it. FindCertificateTable reads only the fifth data-directory entry and returns an
 * empty table when the optional header or its directory count does not reach it.
 */
#include "toolkit/pe/pe_signing.h"

#include "base/bytes.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

// Offsets within the PE32 optional header: CheckSum, NumberOfRvaAndSizes, then the 8-byte data
// directory entries, of which index 4 is security.
constexpr uint32_t kCheckSumField = 64;   // in the PE32 optional header
constexpr uint32_t kRvaCountField = 92;
constexpr uint32_t kDirectories = 96;
constexpr uint32_t kSecurityDirectoryIndex = 4;

uint32_t U32At(const TImageBytes& image, uint64_t offset) {
  char bytes[4];
  image.Read(offset, bytes, 4);
  return GetU32LE(bytes);
}

}  // namespace

void TPeChecksum::Add(uint64_t offset, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t i = 0;
  // At an odd offset, p[0] is the high byte of a word whose low byte came from an earlier piece.
  // For example, 0x12 at offset 5 adds 0x1200.
  if ((offset & 1) && size > 0) {
    Sum += uint32_t(p[0]) << 8;
    i = 1;
  }
  uint64_t sum = 0;
  for (; i + 1 < size; i += 2) sum += uint32_t(p[i]) | uint32_t(p[i + 1]) << 8;
  // An odd trailing byte is the low byte of a word padded with zero.
  if (i < size) sum += p[i];
  Sum += sum;
}

uint32_t TPeChecksum::Finish(uint64_t fileSize) const {
  // Folding after every word keeps the running sum in 1..0xFFFF once any
  // word was not zero, congruent to the plain sum modulo 0xFFFF.
  const uint64_t folded = Sum == 0 ? 0 : (Sum - 1) % 0xFFFF + 1;
  // Example: Sum 0x1FFFF folds to 1, as end-around carry would give. The file size is then added
  // and the total truncated to 32 bits.
  return uint32_t(folded + fileSize);
}

uint64_t PeChecksumFieldOffset(std::string_view image) {
  const TPeHeaders h = ReadPeHeaders(TMemoryImage(image));
  // Both the header's declared size and the file must hold the field, since StampPeChecksum writes
  // it in place.
  if (h.OptionalHeaderSize < kCheckSumField + 4 || h.OptionalHeaderOffset + kCheckSumField + 4 > image.size())
    throw EBuildError("the optional header is too short to hold a checksum");
  return h.OptionalHeaderOffset + kCheckSumField;
}

uint32_t ComputePeChecksum(std::string_view image) {
  const uint64_t field = PeChecksumFieldOffset(image);
  TPeChecksum sum;
  sum.Add(0, image.data(), size_t(field));
  // Restarting at field+4 keeps each byte's parity, and the stored value is left out of the sum.
  sum.Add(field + 4, image.data() + field + 4, size_t(image.size() - field - 4));
  return sum.Finish(image.size());
}

void StampPeChecksum(std::string& image) {
  const uint64_t field = PeChecksumFieldOffset(image);
  PutU32LE(&image[field], ComputePeChecksum(image));
}

TPeCertificateTable FindCertificateTable(const TImageBytes& image) {
  const TPeHeaders h = ReadPeHeaders(image);
  const uint64_t entry = h.OptionalHeaderOffset + kDirectories + 8 * kSecurityDirectoryIndex;
  TPeCertificateTable table;
  // The entry must lie inside the declared optional header and the file, and the directory count
  // must exceed index 4. Otherwise the table is returned not Present.
  if (h.OptionalHeaderSize < entry + 8 - h.OptionalHeaderOffset || entry + 8 > image.Size() ||
      U32At(image, h.OptionalHeaderOffset + kRvaCountField) <= kSecurityDirectoryIndex)
    return table;
  table.FileOffset = U32At(image, entry);
  table.Size = U32At(image, entry + 4);
  table.Present = table.FileOffset != 0 || table.Size != 0;
  return table;
}

TPeCertificateTable FindCertificateTable(std::string_view image) {
  return FindCertificateTable(TMemoryImage(image));
}

}  // namespace vell
