/*
 * Checks the PE files the builder is given. Each check starts from ReadPeHeaders, which raises
 * EBuildError on anything that is not a PE32 image for i386. PeImageEnd measures where the image's
 * own bytes end. CheckLoaderImage combines these measures with the resource lookup and the
 * certificate table to refuse a loader that carries anything beyond its image.
 */
#include "toolkit/pe/pe_image_checks.h"

#include <algorithm>

#include "container/offset_table.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/pe/pe_signing.h"

namespace vell {
namespace {

constexpr uint16_t kFileExecutableImage = 0x0002;  // IMAGE_FILE_EXECUTABLE_IMAGE
constexpr uint16_t kFileDll = 0x2000;              // IMAGE_FILE_DLL

// The loader ships with 44 zero bytes in resource 11111; the builder
// fills them in.
bool TableIsFilledIn(const TImageBytes& image, const TPeResourceLocation& table) {
  uint8_t bytes[kOffsetTableSize];
  image.Read(table.FileOffset, bytes, sizeof bytes);
  // One byte that is not zero is enough to count the table as filled in.
  return std::any_of(bytes, bytes + sizeof bytes, [](uint8_t b) { return b != 0; });
}

}  // namespace

void CheckExecutableImage(const TImageBytes& image) {
  const TPeHeaders h = ReadPeHeaders(image);
  if (h.Characteristics & kFileDll)
    throw EBuildError("a DLL, not a program (Windows cannot start it: error 193)");
  if (!(h.Characteristics & kFileExecutableImage))
    throw EBuildError("not an executable image (the linker did not mark it as one)");
}

uint64_t PeImageEnd(const TImageBytes& image) {
  const TPeHeaders h = ReadPeHeaders(image);
  // Each section header takes 40 bytes, so e.g. a table at 0x178 with 3 sections ends at 0x1F0
  // unless SizeOfHeaders is larger.
  uint64_t end = std::max<uint64_t>(h.SizeOfHeaders, uint64_t(h.SectionTableOffset) + 40 * h.SectionCount);
  for (int i = 0; i < h.SectionCount; ++i) {
    const TPeSection s = ReadPeSection(image, h, i);
    // A section with no raw data has no file bytes, so its RawOffset does not count towards the
    // end.
    if (s.RawSize != 0) end = std::max<uint64_t>(end, uint64_t(s.RawOffset) + s.RawSize);
  }
  return end;
}

TPeResourceLocation CheckLoaderImage(const TImageBytes& image) {
  CheckExecutableImage(image);
  const TPeResourceLocation table = FindOffsetTableResource(image);
  const uint64_t end = PeImageEnd(image);
  const TPeCertificateTable certificate = FindCertificateTable(image);
  if (end < image.Size() || certificate.Present) {
    // The filled-in table is tested first: a built setup has both data after its image and
    // possibly a signature, and it is named as a setup rather than as a signed or padded loader.
    if (TableIsFilledIn(image, table))
      throw EBuildError("this is a setup made by vellpack, not the loader as built; "
                        "'vellpack inspect' shows what it holds");
    if (certificate.Present)
      throw EBuildError("the loader is signed (it has a certificate table); give the loader as built "
                        "and sign the setup after 'vellpack build'");
    throw EBuildError("the file holds " + std::to_string(image.Size() - end) +
                      " bytes after its image; give the loader as built");
  }
  return table;
}

}  // namespace vell
