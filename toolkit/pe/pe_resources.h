#pragma once
// Finding a resource in a 32-bit PE image held in memory, without Windows:
// the builder patches the loader's offset table in place and the inspector
// reads it back from any file it is given. The image is untrusted input, so
// every offset and size is checked before it is followed.

#include <cstdint>
#include <string_view>

namespace vell {

constexpr uint16_t kResourceTypeRcData = 10;  // RT_RCDATA

// Where a resource's data lies in the file.
struct TPeResourceLocation {
  uint64_t FileOffset = 0;
  uint32_t Size = 0;
};

// Raises EBuildError unless `image` is a PE32 image for i386.
void CheckPe32Image(std::string_view image);

// The data of resource `type`/`id` in its first language. Raises EBuildError
// when the image is not a PE32 image for i386, when it has no such resource,
// or when the resource tree or the data lies outside the file.
TPeResourceLocation FindPeResource(std::string_view image, uint16_t type, uint16_t id);

// Resource 11111 of type RT_RCDATA, which must be exactly 44 bytes.
TPeResourceLocation FindOffsetTableResource(std::string_view image);

}  // namespace vell
