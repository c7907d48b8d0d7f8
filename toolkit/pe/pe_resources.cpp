/*
 * Reads the PE headers, the section table and the resource tree of a 32-bit Windows image through
 * TImageBytes, which has an in-memory and a file-backed variant. Every read goes through TView,
 * which bounds it to a window and raises EBuildError instead of reading past it. ReadPeHeaders
 * runs first, and its TPeHeaders then drives the section reads, the mapping of RVAs to file
 * offsets and the walk of the resource tree. FindOffsetTableResource uses that walk to locate the
 * loader's table and checks the table's size.
 */
#include "toolkit/pe/pe_resources.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "container/file.h"
#include "container/offset_table.h"
#include "toolkit/errors/build_error.h"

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

// A window [Base, Base + Length) of the image; every read is checked
// against it, in 64-bit arithmetic so that no offset from the file can wrap.
class TView {
 public:
  TView(const TImageBytes& image, const char* what) : TView(image, 0, image.Size(), what) {}
  TView(const TImageBytes& image, uint64_t base, uint64_t length, const char* what)
      : Image(image), Base(base), Length(length), What(what) {}

  uint16_t U16(uint64_t offset) const {
    uint8_t p[2];
    Read(offset, p, 2);
    return uint16_t(p[0] | p[1] << 8);
  }
  uint32_t U32(uint64_t offset) const {
    char p[4];
    Read(offset, p, 4);
    return GetU32LE(p);
  }
  void Read(uint64_t offset, void* buffer, size_t size) const {
    Need(offset, size);
    Image.Read(Base + offset, buffer, size);
  }
  void Need(uint64_t offset, uint64_t size) const {
    // Offset is compared with Length first, so the subtraction cannot underflow; e.g. with Length
    // 100, offset 98 and size 4, 4 > 2 raises.
    if (offset > Length || size > Length - offset)
      throw EBuildError(std::string(What) + " reaches beyond the end of the file");
  }

 private:
  const TImageBytes& Image;
  uint64_t Base;
  uint64_t Length;
  const char* What;
};

// The file offset behind [rva, rva + size), which must lie in one
// section's file-backed part and inside the file.
uint64_t MapRva(const TImageBytes& image, const TPeHeaders& h, uint32_t rva, uint64_t size, const char* what) {
  for (int i = 0; i < h.SectionCount; ++i) {
    const TPeSection s = ReadPeSection(image, h, i);
    // The section is skipped unless the RVA falls inside its file-backed part; the subtraction is
    // only reached once rva >= VirtualAddress.
    if (rva < s.VirtualAddress || rva - s.VirtualAddress >= uint64_t(s.MappedSize)) continue;
    const uint64_t inSection = rva - s.VirtualAddress;
    // A range that starts in this section but runs past its file-backed part is refused outright
    // rather than continued in a later section.
    if (size > s.MappedSize - inSection) break;
    const uint64_t offset = s.RawOffset + inSection;
    TView(image, what).Need(offset, size);
    return offset;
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
  // The count covers both the named entries and the id entries, the two counts stored at offsets
  // 12 and 14 of the directory header.
  const uint32_t count = uint32_t(tree.U16(uint64_t(offset) + 12)) + tree.U16(uint64_t(offset) + 14);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t e = uint64_t(offset) + kDirectoryHeaderSize + uint64_t(i) * kDirectoryEntrySize;
    const TEntry entry{tree.U32(e), tree.U32(e + 4)};
    // A negative id takes the first entry whatever its name, which the language level uses to
    // accept any language.
    if (id < 0 || entry.Name == uint32_t(id)) {
      found = entry;
      return true;
    }
  }
  return false;
}

}  // namespace

void TMemoryImage::Read(uint64_t offset, void* buffer, size_t size) const {
  std::memcpy(buffer, Bytes.data() + offset, size);
}

TFileImage::TFileImage(TCustomFile& file) : File(file), FileSize(file.QuerySize()) {}

void TFileImage::Read(uint64_t offset, void* buffer, size_t size) const {
  File.SeekTo(offset);
  File.ReadExact(buffer, uint32_t(size));
}

TPeHeaders ReadPeHeaders(const TImageBytes& image) {
  const TView file(image, "the PE header");
  char mz[2] = {};
  // A file shorter than 2 bytes is reported as having no MZ header rather than as a read beyond
  // its end.
  if (image.Size() >= 2) file.Read(0, mz, 2);
  if (mz[0] != 'M' || mz[1] != 'Z') throw EBuildError("not a Windows executable (no MZ header)");
  TPeHeaders h;
  h.PeOffset = file.U32(0x3C);
  // The 24 bytes are the signature and the file header, whose fields are read next.
  file.Need(h.PeOffset, 24);
  char signature[4];
  file.Read(h.PeOffset, signature, 4);
  if (std::memcmp(signature, "PE\0\0", 4) != 0) throw EBuildError("not a Windows executable (no PE signature)");
  if (file.U16(h.PeOffset + 4) != kMachineI386)
    throw EBuildError("not a 32-bit x86 executable (machine type is not i386)");
  h.SectionCount = file.U16(h.PeOffset + 6);
  h.OptionalHeaderSize = file.U16(h.PeOffset + 20);
  h.Characteristics = file.U16(h.PeOffset + 22);
  h.OptionalHeaderOffset = uint64_t(h.PeOffset) + 24;
  const uint64_t optional = h.OptionalHeaderOffset;
  if (h.OptionalHeaderSize < 2 || file.U16(optional) != kOptionalMagicPe32)
    throw EBuildError("not a 32-bit executable (optional header is not PE32)");
  h.SectionTableOffset = uint32_t(optional + h.OptionalHeaderSize);
  file.Need(h.SectionTableOffset, uint64_t(h.SectionCount) * 40);
  // SizeOfHeaders lies at offset 60, so it is read only when the optional header holds at least 64
  // bytes; otherwise it keeps the default from TPeHeaders.
  if (h.OptionalHeaderSize >= 64) h.SizeOfHeaders = file.U32(optional + 60);
  // Data directories start 96 bytes into a PE32 optional header.
  constexpr uint32_t kDirectories = 96;
  // The resource entry is used only if the header is long enough to hold directory entry 2 (96 +
  // 24 = 120 bytes) and its directory count, stored at offset 92, reaches past index 2.
  if (h.OptionalHeaderSize >= kDirectories + 8 * (kResourceDirectoryIndex + 1) &&
      file.U32(optional + 92) > kResourceDirectoryIndex) {
    h.ResourceRva = file.U32(optional + kDirectories + 8 * kResourceDirectoryIndex);
    h.ResourceSize = file.U32(optional + kDirectories + 8 * kResourceDirectoryIndex + 4);
  }
  return h;
}

TPeSection ReadPeSection(const TImageBytes& image, const TPeHeaders& h, int index) {
  const TView file(image, "the section table");
  const uint64_t s = h.SectionTableOffset + uint64_t(index) * 40;
  const uint32_t virtualSize = file.U32(s + 8);
  const uint32_t rawSize = file.U32(s + 16);
  // Only the smaller of the two sizes is backed by file bytes when the image
  // is mapped.
  return {file.U32(s + 12), virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize,
          file.U32(s + 20), rawSize};
}

void CheckPe32Image(std::string_view image) { ReadPeHeaders(TMemoryImage(image)); }

TPeResourceLocation FindPeResource(const TImageBytes& image, uint16_t type, uint16_t id) {
  const TPeHeaders h = ReadPeHeaders(image);
  const std::string missing = "the executable has no resource " + std::to_string(id) +
                              " of type " + std::to_string(type);
  if (h.ResourceRva == 0 || h.ResourceSize == 0) throw EBuildError(missing + " (no resources)");

  // The directory size may claim more than the file holds; the tree is read
  // only within the file-backed bytes of its section.
  uint64_t treeOffset = 0;
  uint64_t treeSize = 0;
  for (int i = 0; i < h.SectionCount && treeSize == 0; ++i) {
    const TPeSection s = ReadPeSection(image, h, i);
    if (h.ResourceRva < s.VirtualAddress || h.ResourceRva - s.VirtualAddress >= uint64_t(s.MappedSize))
      continue;
    const uint64_t inSection = h.ResourceRva - s.VirtualAddress;
    treeOffset = s.RawOffset + inSection;
    // A tree offset at or past the file's end leaves treeSize at 0, which leads to the error
    // below.
    if (treeOffset >= image.Size()) break;
    treeSize = std::min<uint64_t>(h.ResourceSize, s.MappedSize - inSection);
    treeSize = std::min<uint64_t>(treeSize, image.Size() - treeOffset);
  }
  if (treeSize == 0) throw EBuildError("the resource directory lies outside the sections of the file");
  const TView view(image, treeOffset, treeSize, "the resource directory");

  TEntry entry{};
  uint32_t directory = 0;
  // The walk goes through three levels: the type, then the name, then the first language entry
  // found.
  const int32_t path[] = {type, id, -1};
  for (int32_t level : path) {
    if (!FindEntry(view, directory, level, entry)) throw EBuildError(missing);
    // At the type and name levels the entry must point to a subdirectory, which the high bit
    // marks; the offsets are relative to the start of the tree.
    if (level >= 0 && !(entry.Target & kHighBit))
      throw EBuildError("the resource directory is malformed");
    directory = entry.Target & ~kHighBit;
  }
  if (entry.Target & kHighBit) throw EBuildError("the resource directory is malformed");
  const uint32_t dataEntry = entry.Target;
  view.Need(dataEntry, kDataEntrySize);
  const uint32_t dataRva = view.U32(dataEntry);
  const uint32_t dataSize = view.U32(uint64_t(dataEntry) + 4);
  // The data RVA is mapped through the sections again, since resource data need not lie inside the
  // tree's window.
  return {MapRva(image, h, dataRva, dataSize, "the resource data"), dataSize};
}

TPeResourceLocation FindPeResource(std::string_view image, uint16_t type, uint16_t id) {
  return FindPeResource(TMemoryImage(image), type, id);
}

TPeResourceLocation FindOffsetTableResource(const TImageBytes& image) {
  const TPeResourceLocation r = FindPeResource(image, kResourceTypeRcData, kOffsetTableResourceId);
  if (r.Size != kOffsetTableSize)
    throw EBuildError("resource " + std::to_string(kOffsetTableResourceId) + " is " +
                      std::to_string(r.Size) + " bytes, not " + std::to_string(kOffsetTableSize) +
                      ": this executable is not the loader");
  return r;
}

TPeResourceLocation FindOffsetTableResource(std::string_view image) {
  return FindOffsetTableResource(TMemoryImage(image));
}

}  // namespace vell
