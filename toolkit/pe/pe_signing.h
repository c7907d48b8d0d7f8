#pragma once
// The two parts of a PE image's headers that signing concerns: the header
// checksum, which a signing tool and Windows' image checks verify, and the
// certificate table, which a signing tool appends at the end of the file.

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/pe/pe_resources.h"

namespace vell {

// The header checksum summed piece by piece, in any order: 16-bit
// little-endian words, each byte counted by the parity of its file offset
// (an odd last byte is padded with zero). The end-around carry makes the
// sum independent of the order of the pieces, so placeholders written as
// zeros may be added when they are filled in.
class TPeChecksum {
 public:
  void Add(uint64_t offset, const void* data, size_t size);
  // The CheckSum value of a file of `fileSize` bytes whose every byte but
  // the CheckSum field itself was added.
  uint32_t Finish(uint64_t fileSize) const;

 private:
  uint64_t Sum = 0;  // below 2^48 for any file of 32-bit size
};

// Where the CheckSum field lies. Raises EBuildError unless `image` is a
// PE32 image for i386 whose optional header holds the field.
uint64_t PeChecksumFieldOffset(std::string_view image);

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
TPeCertificateTable FindCertificateTable(const TImageBytes& image);
TPeCertificateTable FindCertificateTable(std::string_view image);

}  // namespace vell
