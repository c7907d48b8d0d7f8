#pragma once
// Reading a 32-bit PE image without Windows: the builder patches the
// loader's offset table in place and the inspector reads it back from any
// file it is given. The image is untrusted input, so every offset and size
// is checked before it is followed. The bytes come from memory or from a
// file, read only where the headers point, so that a large file is never
// held whole.

#include <cstdint>
#include <string_view>

namespace vell {

class TCustomFile;

constexpr uint16_t kResourceTypeRcData = 10;  // RT_RCDATA

// Random access to the bytes of an image.
class TImageBytes {
 public:
  virtual ~TImageBytes() = default;
  virtual uint64_t Size() const = 0;
  // Copies `size` bytes at `offset`; the caller has made sure that they lie
  // inside Size().
  virtual void Read(uint64_t offset, void* buffer, size_t size) const = 0;
};

class TMemoryImage : public TImageBytes {
 public:
  explicit TMemoryImage(std::string_view bytes) : Bytes(bytes) {}
  uint64_t Size() const override { return Bytes.size(); }
  void Read(uint64_t offset, void* buffer, size_t size) const override;

 private:
  std::string_view Bytes;
};

// The bytes of a file, read where they are needed. A read fault raises the
// file's own error.
class TFileImage : public TImageBytes {
 public:
  explicit TFileImage(TCustomFile& file);
  uint64_t Size() const override { return FileSize; }
  void Read(uint64_t offset, void* buffer, size_t size) const override;

 private:
  TCustomFile& File;
  uint64_t FileSize;
};

// Where a resource's data lies in the file.
struct TPeResourceLocation {
  uint64_t FileOffset = 0;
  uint32_t Size = 0;
};

// The headers of a PE32 image for i386, as far as the builder reads them.
struct TPeHeaders {
  uint32_t PeOffset = 0;  // of the "PE\0\0" signature
  uint16_t Characteristics = 0;
  uint64_t OptionalHeaderOffset = 0;
  uint16_t OptionalHeaderSize = 0;
  uint32_t SectionTableOffset = 0;
  uint16_t SectionCount = 0;
  uint32_t SizeOfHeaders = 0;  // 0 when the optional header is too short to hold it
  uint32_t ResourceRva = 0;
  uint32_t ResourceSize = 0;
};

struct TPeSection {
  uint32_t VirtualAddress;
  uint32_t MappedSize;  // bytes of the section that come from the file
  uint32_t RawOffset;
  uint32_t RawSize;
};

// Raises EBuildError unless `image` is a PE32 image for i386, naming what
// it is instead (no MZ header, no PE signature, another machine).
TPeHeaders ReadPeHeaders(const TImageBytes& image);
// Section `index` (below SectionCount) of the table that ReadPeHeaders checked.
TPeSection ReadPeSection(const TImageBytes& image, const TPeHeaders& headers, int index);

void CheckPe32Image(std::string_view image);

// The data of resource `type`/`id` in its first language. Raises EBuildError
// when the image is not a PE32 image for i386, when it has no such resource,
// or when the resource tree or the data lies outside the file.
TPeResourceLocation FindPeResource(const TImageBytes& image, uint16_t type, uint16_t id);
TPeResourceLocation FindPeResource(std::string_view image, uint16_t type, uint16_t id);

// Resource 11111 of type RT_RCDATA, which must be exactly 44 bytes.
TPeResourceLocation FindOffsetTableResource(const TImageBytes& image);
TPeResourceLocation FindOffsetTableResource(std::string_view image);

}  // namespace vell
