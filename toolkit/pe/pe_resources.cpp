#include "toolkit/pe/pe_resources.h"

#include <algorithm>
#include <string>

#include "base/bytes.h"
#include "container/offset_table.h"
#include "toolkit/pe/build_error.h"

namespace vell {
namespace {

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kOptionalMagicPe32 = 0x010B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kHighBit = 0x80000000;
// Three levels below the root: type, name, language.
constexpr uint32_t kDirectoryHeaderSize = 16;
constexpr uint32_t kDirectoryEntrySize = 8;
constexpr uint32_t kDataEntrySize = 16;

// A window of the image; every read is checked against it, in 64-bit
// arithmetic so that no offset from the file can wrap.
class TView {
 public:
  TView(std::string_view bytes, const char* what) : Bytes(bytes), What(what) {}

  uint16_t U16(uint64_t offset) const {
    Need(offset, 2);
    const auto* p = reinterpret_cast<const uint8_t*>(Bytes.data() + offset);
    return uint16_t(p[0] | p[1] << 8);
  }
  uint32_t U32(uint64_t offset) const {
    Need(offset, 4);
    return GetU32LE(Bytes.data() + offset);
  }
  void Need(uint64_t offset, uint64_t size) const {
    if (offset > Bytes.size() || size > Bytes.size() - offset)
      throw EBuildError(std::string(What) + " reaches beyond the end of the file");
  }

 private:
  std::string_view Bytes;
  const char* What;
};

struct TSection {
  uint32_t VirtualAddress;
  uint32_t MappedSize;  // bytes of the section that come from the file
  uint32_t RawOffset;
};

struct TPeHeaders {
  uint32_t SectionTableOffset = 0;
  uint16_t SectionCount = 0;
  uint32_t ResourceRva = 0;
  uint32_t ResourceSize = 0;
};

TPeHeaders ReadHeaders(std::string_view image) {
  const TView file(image, "the PE header");
  if (image.size() < 2 || image[0] != 'M' || image[1] != 'Z')
    throw EBuildError("not a Windows executable (no MZ header)");
  const uint32_t pe = file.U32(0x3C);
  file.Need(pe, 24);
  if (image.substr(pe, 4) != std::string_view("PE\0\0", 4))
    throw EBuildError("not a Windows executable (no PE signature)");
  if (file.U16(pe + 4) != kMachineI386)
    throw EBuildError("not a 32-bit x86 executable (machine type is not i386)");
  TPeHeaders h;
  h.SectionCount = file.U16(pe + 6);
  const uint16_t optionalSize = file.U16(pe + 20);
  const uint64_t optional = uint64_t(pe) + 24;
  if (optionalSize < 2 || file.U16(optional) != kOptionalMagicPe32)
    throw EBuildError("not a 32-bit executable (optional header is not PE32)");
  h.SectionTableOffset = uint32_t(optional + optionalSize);
  file.Need(h.SectionTableOffset, uint64_t(h.SectionCount) * 40);
  // Data directories start 96 bytes into a PE32 optional header.
  constexpr uint32_t kDirectories = 96;
  if (optionalSize >= kDirectories + 8 * (kResourceDirectoryIndex + 1) &&
      file.U32(optional + 92) > kResourceDirectoryIndex) {
    h.ResourceRva = file.U32(optional + kDirectories + 8 * kResourceDirectoryIndex);
    h.ResourceSize = file.U32(optional + kDirectories + 8 * kResourceDirectoryIndex + 4);
  }
  return h;
}

TSection SectionAt(std::string_view image, const TPeHeaders& h, int index) {
  const TView file(image, "the section table");
  const uint64_t s = h.SectionTableOffset + uint64_t(index) * 40;
  const uint32_t virtualSize = file.U32(s + 8);
  const uint32_t rawSize = file.U32(s + 16);
  // Only the smaller of the two sizes is backed by file bytes when the image
  // is mapped.
  return {file.U32(s + 12), virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize,
          file.U32(s + 20)};
}

// The file bytes behind [rva, rva + size), which must lie in one section's
// file-backed part and inside the file.
std::string_view MapRva(std::string_view image, const TPeHeaders& h, uint32_t rva, uint64_t size,
                        const char* what) {
  for (int i = 0; i < h.SectionCount; ++i) {
    const TSection s = SectionAt(image, h, i);
    if (rva < s.VirtualAddress || rva - s.VirtualAddress >= uint64_t(s.MappedSize)) continue;
    const uint64_t inSection = rva - s.VirtualAddress;
    if (size > s.MappedSize - inSection) break;
    const uint64_t offset = s.RawOffset + inSection;
    TView(image, what).Need(offset, size);
    return image.substr(offset, size);
  }
  throw EBuildError(std::string(what) + " lies outside the sections of the file");
}

struct TEntry {
  uint32_t Name;
  uint32_t Target;
};

// The entry of the directory at `offset` whose id is `id`, or its first
// entry when `id` is negative.
bool FindEntry(const TView& tree, uint32_t offset, int32_t id, TEntry& found) {
  const uint32_t count = uint32_t(tree.U16(uint64_t(offset) + 12)) + tree.U16(uint64_t(offset) + 14);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t e = uint64_t(offset) + kDirectoryHeaderSize + uint64_t(i) * kDirectoryEntrySize;
    const TEntry entry{tree.U32(e), tree.U32(e + 4)};
    if (id < 0 || entry.Name == uint32_t(id)) {
      found = entry;
      return true;
    }
  }
  return false;
}

}  // namespace

void CheckPe32Image(std::string_view image) { ReadHeaders(image); }

TPeResourceLocation FindPeResource(std::string_view image, uint16_t type, uint16_t id) {
  const TPeHeaders h = ReadHeaders(image);
  const std::string missing = "the executable has no resource " + std::to_string(id) +
                              " of type " + std::to_string(type);
  if (h.ResourceRva == 0 || h.ResourceSize == 0) throw EBuildError(missing + " (no resources)");

  // The directory size may claim more than the file holds; the tree is read
  // only within the file-backed bytes of its section.
  std::string_view tree;
  for (int i = 0; i < h.SectionCount && tree.empty(); ++i) {
    const TSection s = SectionAt(image, h, i);
    if (h.ResourceRva < s.VirtualAddress || h.ResourceRva - s.VirtualAddress >= uint64_t(s.MappedSize))
      continue;
    const uint64_t inSection = h.ResourceRva - s.VirtualAddress;
    const uint64_t offset = s.RawOffset + inSection;
    if (offset >= image.size()) break;
    uint64_t size = std::min<uint64_t>(h.ResourceSize, s.MappedSize - inSection);
    size = std::min<uint64_t>(size, image.size() - offset);
    tree = image.substr(offset, size);
  }
  if (tree.empty()) throw EBuildError("the resource directory lies outside the sections of the file");
  const TView view(tree, "the resource directory");

  TEntry entry{};
  uint32_t directory = 0;
  const int32_t path[] = {type, id, -1};
  for (int32_t level : path) {
    if (!FindEntry(view, directory, level, entry)) throw EBuildError(missing);
    if (level >= 0 && !(entry.Target & kHighBit))
      throw EBuildError("the resource directory is malformed");
    directory = entry.Target & ~kHighBit;
  }
  if (entry.Target & kHighBit) throw EBuildError("the resource directory is malformed");
  const uint32_t dataEntry = entry.Target;
  view.Need(dataEntry, kDataEntrySize);
  const uint32_t dataRva = view.U32(dataEntry);
  const uint32_t dataSize = view.U32(uint64_t(dataEntry) + 4);
  const std::string_view data = MapRva(image, h, dataRva, dataSize, "the resource data");
  return {uint64_t(data.data() - image.data()), dataSize};
}

TPeResourceLocation FindOffsetTableResource(std::string_view image) {
  const TPeResourceLocation r = FindPeResource(image, kResourceTypeRcData, kOffsetTableResourceId);
  if (r.Size != kOffsetTableSize)
    throw EBuildError("resource " + std::to_string(kOffsetTableResourceId) + " is " +
                      std::to_string(r.Size) + " bytes, not " + std::to_string(kOffsetTableSize) +
                      ": this executable is not the loader");
  return r;
}

}  // namespace vell
