#pragma once
// A minimal PE32 image with one resource, made in memory so that the
// builder's tests need no compiled executable. Each field can be spoiled to
// show one defect.

#include <cstdint>
#include <string>

#include "base/bytes.h"

namespace vell {

struct TPeImageFixture {
  uint16_t Machine = 0x014C;
  uint16_t OptionalMagic = 0x010B;
  uint16_t Characteristics = 0x0102;  // an executable image for a 32-bit machine
  uint16_t ResourceType = 10;
  uint16_t ResourceId = 11111;
  std::string ResourceData = std::string(44, '\0');
  bool WithResourceDirectory = true;

  static constexpr uint32_t kPeOffset = 0x40;
  static constexpr uint32_t kSectionTable = kPeOffset + 24 + 224;
  static constexpr uint32_t kRawOffset = 0x200;
  static constexpr uint32_t kRva = 0x1000;
  static constexpr uint32_t kDataEntry = 0x48;
  static constexpr uint32_t kData = 0x58;  // resource data, from kRawOffset

  std::string Make() const {
    auto put16 = [](std::string& s, uint32_t at, uint16_t v) {
      s[at] = char(v);
      s[at + 1] = char(v >> 8);
    };
    auto put32 = [](std::string& s, uint32_t at, uint32_t v) { PutU32LE(&s[at], v); };

    std::string rsrc(kData, '\0');
    // Type, name and language levels: one entry each.
    const uint16_t ids[] = {ResourceType, ResourceId, 0x0409};
    for (uint32_t level = 0; level < 3; ++level) {
      const uint32_t dir = level * 0x18;
      put16(rsrc, dir + 14, 1);
      put32(rsrc, dir + 16, ids[level]);
      put32(rsrc, dir + 20, level < 2 ? (0x80000000u | (dir + 0x18)) : kDataEntry);
    }
    put32(rsrc, kDataEntry, kRva + kData);
    put32(rsrc, kDataEntry + 4, uint32_t(ResourceData.size()));
    rsrc += ResourceData;
    const uint32_t rawSize = (uint32_t(rsrc.size()) + 0x1FF) & ~0x1FFu;

    std::string image(kRawOffset, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    put32(image, 0x3C, kPeOffset);
    image.replace(kPeOffset, 4, std::string("PE\0\0", 4));
    put16(image, kPeOffset + 4, Machine);
    put16(image, kPeOffset + 6, 1);  // one section
    put16(image, kPeOffset + 20, 224);
    put16(image, kPeOffset + 22, Characteristics);
    const uint32_t opt = kPeOffset + 24;
    put16(image, opt, OptionalMagic);
    put32(image, opt + 92, 16);
    if (WithResourceDirectory) {
      put32(image, opt + 96 + 16, kRva);
      put32(image, opt + 96 + 20, uint32_t(rsrc.size()));
    }
    image.replace(kSectionTable, 5, ".rsrc");
    put32(image, kSectionTable + 8, uint32_t(rsrc.size()));
    put32(image, kSectionTable + 12, kRva);
    put32(image, kSectionTable + 16, rawSize);
    put32(image, kSectionTable + 20, kRawOffset);
    rsrc.resize(rawSize, '\0');
    return image + rsrc;
  }
};

}  // namespace vell
