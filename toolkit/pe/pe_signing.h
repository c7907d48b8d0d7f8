#pragma once
// The two parts of a PE image's headers that signing concerns: the header
// checksum, which a signing tool and Windows' image checks verify, and the
// certificate table, which a signing tool appends at the end of the file.

#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

// The checksum of a whole PE32 file as the image help library computes
// it: 16-bit little-endian words summed with end-around carry (an odd last
// byte is padded with zero), the CheckSum field counted as zero, plus the
// file size. Raises EBuildError unless `image` is a PE32 image for i386.
uint32_t ComputePeChecksum(std::string_view image);

// Writes ComputePeChecksum(image) into the image's CheckSum field.
void StampPeChecksum(std::string& image);

// Where the security directory says the certificate table lies. Unlike the
// other directories it holds a file offset, not an address in memory.
struct TPeCertificateTable {
  bool Present = false;  // the directory entry is not zero
  uint64_t FileOffset = 0;
  uint32_t Size = 0;
};

// Raises EBuildError unless `image` is a PE32 image for i386; the table's
// bytes themselves are not read.
TPeCertificateTable FindCertificateTable(std::string_view image);

}  // namespace vell
