#include "setupdata/setup_records.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/exceptions.h"

namespace vell {

TSetupInfoHeader SetupHeader;
std::vector<TSetupLanguageEntry> LanguageEntries;

namespace {

// Same text as the block reader's, since the caller treats both alike.
constexpr char kRecordCorruptText[] = "Compressed block is corrupted";

// Long strings grow by this much as their bytes arrive.
constexpr uint32_t kStringPieceSize = 64 * 1024;

std::string ReadRecordString(TRecordSource& source) {
  uint8_t lengthBytes[4];
  source.Read(lengthBytes, sizeof lengthBytes);
  const uint32_t length = GetU32LE(lengthBytes);
  // A negative length cannot come from the builder.
  if (length > 0x7FFFFFFFu) throw ECompressDataError(kRecordCorruptText);
  std::string text;
  // A damaged length may claim up to 2 GiB. Growing with the bytes that
  // actually arrive lets the reader report the damage before memory runs
  // out, instead of one huge allocation up front.
  while (text.size() < length) {
    const size_t done = text.size();
    const uint32_t piece = std::min<uint32_t>(uint32_t(length - done), kStringPieceSize);
    AllocatingOrOutOfMemory([&] { text.resize(done + piece); });
    source.Read(&text[done], piece);
  }
  return text;
}

}  // namespace

const std::string& TLoaderRecord::StringAt(size_t index) const {
  static const std::string empty;
  return index < Strings.size() ? Strings[index] : empty;
}

uint8_t TLoaderRecord::TailByte(size_t offset) const {
  return offset < Tail.size() ? uint8_t(Tail[offset]) : 0;
}

uint32_t TLoaderRecord::TailU32(size_t offset) const {
  return offset + 4 <= Tail.size() ? GetU32LE(Tail.data() + offset) : 0;
}

TSetupInfoHeader::TSetupInfoHeader()
    : TLoaderRecord(kFirstGroupCount + kSecondGroupCount, kDeclaredSize - 4 * (kFirstGroupCount + kSecondGroupCount)) {}

TSetupLanguageEntry::TSetupLanguageEntry()
    : TLoaderRecord(kFirstGroupCount + kSecondGroupCount, kDeclaredSize - 4 * (kFirstGroupCount + kSecondGroupCount)) {}

void ReadLoaderRecord(TRecordSource& reader, TLoaderRecord& record, uint32_t declaredSize, uint32_t firstGroupCount,
                      uint32_t secondGroupCount) {
  const uint64_t stringCount = uint64_t(firstGroupCount) + secondGroupCount;
  if (4 * stringCount > declaredSize) throw ECompressInternalError("Record layout larger than its declared size");
  record.Strings.resize(size_t(stringCount));
  // Both groups share one wire form, so they are read as one run.
  for (auto& field : record.Strings) field = ReadRecordString(reader);
  const uint32_t tailSize = declaredSize - uint32_t(4 * stringCount);
  record.Tail.assign(tailSize, '\0');
  if (tailSize != 0) reader.Read(&record.Tail[0], tailSize);
}

void ReadSetupRecords(TRecordSource& source, TSetupInfoHeader& header, std::vector<TSetupLanguageEntry>& entries) {
  ReadLoaderRecord(source, header, TSetupInfoHeader::kDeclaredSize, TSetupInfoHeader::kFirstGroupCount,
                   TSetupInfoHeader::kSecondGroupCount);
  const int32_t count = header.LanguageCount();
  if (count < 0) throw ECompressDataError(kRecordCorruptText);
  entries.clear();
  // Entries are added as they are read, not all allocated up front: every
  // entry takes at least 65 bytes of the block, so a damaged count ends in
  // the reader's error when the data runs out, long before the array could
  // outgrow memory.
  for (int32_t i = 0; i < count; ++i) {
    AllocatingOrOutOfMemory([&] { entries.emplace_back(); });
    ReadLoaderRecord(source, entries.back(), TSetupLanguageEntry::kDeclaredSize, TSetupLanguageEntry::kFirstGroupCount,
                     TSetupLanguageEntry::kSecondGroupCount);
  }
}

void ReleaseLanguageEntries() { std::vector<TSetupLanguageEntry>().swap(LanguageEntries); }

}  // namespace vell
