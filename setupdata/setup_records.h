#pragma once
// The records at the start of block 1: the setup header and the language
// entries. On the wire a record is a run of length-prefixed strings
// followed by a raw tail of fixed size; in memory the strings keep their
// stored length (NUL bytes included) and the tail keeps its bytes, so each
// field is read at its fixed offset.

#include <cstdint>
#include <string>
#include <vector>

#include "container/block_reader.h"

namespace vell {

// Where records are read from: delivers exactly `count` bytes in stream
// order or raises (ECompressDataError for damaged or short data).
class TRecordSource {
 public:
  virtual ~TRecordSource() = default;
  virtual void Read(void* buffer, uint32_t count) = 0;
};

// Reads records from a block's content.
class TBlockRecordSource : public TRecordSource {
 public:
  explicit TBlockRecordSource(TCompressedBlockReader& reader) : Reader(reader) {}
  void Read(void* buffer, uint32_t count) override { Reader.Read(buffer, count); }

 private:
  TCompressedBlockReader& Reader;
};

// A record as read: its string fields in wire order and its tail bytes.
struct TLoaderRecord {
  std::vector<std::string> Strings;
  std::string Tail;

 protected:
  TLoaderRecord(uint32_t stringCount, uint32_t tailSize) : Strings(stringCount), Tail(tailSize, '\0') {}
  // The field accessors read 0 or empty when a record was read with another
  // layout, rather than past the end of the tail.
  const std::string& StringAt(size_t index) const;
  uint8_t TailByte(size_t offset) const;
  uint32_t TailU32(size_t offset) const;
};

class TSetupInfoHeader : public TLoaderRecord {
 public:
  static constexpr uint32_t kDeclaredSize = 308;
  static constexpr uint32_t kFirstGroupCount = 26;
  static constexpr uint32_t kSecondGroupCount = 4;

  // Empty: every string empty, every tail byte zero.
  TSetupInfoHeader();

  const std::string& InstallTitle() const { return StringAt(0); }
  // Stored unsigned, used as a signed count.
  int32_t LanguageCount() const { return int32_t(TailU32(32)); }
  uint8_t LangDetectMode() const { return TailByte(172); }
  uint8_t StartupOptions() const { return TailByte(182); }
  bool SkipStartupPrompt() const { return (StartupOptions() & 1) != 0; }
};

class TSetupLanguageEntry : public TLoaderRecord {
 public:
  static constexpr uint32_t kDeclaredSize = 65;
  static constexpr uint32_t kFirstGroupCount = 6;
  static constexpr uint32_t kSecondGroupCount = 4;

  TSetupLanguageEntry();

  const std::string& LangName() const { return StringAt(0); }
  const std::string& MessageData() const { return StringAt(6); }
  uint32_t LangId() const { return TailU32(0); }
  uint32_t CodePage() const { return TailU32(4); }
};

// Reads one record: firstGroupCount + secondGroupCount strings, then a tail
// of declaredSize - 4 bytes per string. Fields are stored as they are read,
// so after a failure the fields already read keep their strings. A length
// with its top bit set raises ECompressDataError; a string that cannot be
// held raises EOutOfMemory.
void ReadLoaderRecord(TRecordSource& reader, TLoaderRecord& record, uint32_t declaredSize,
                      uint32_t firstGroupCount, uint32_t secondGroupCount);
inline void ReadLoaderRecord(TCompressedBlockReader& reader, TLoaderRecord& record, uint32_t declaredSize,
                             uint32_t firstGroupCount, uint32_t secondGroupCount) {
  TBlockRecordSource source(reader);
  ReadLoaderRecord(source, record, declaredSize, firstGroupCount, secondGroupCount);
}

// Reads the header, then header.LanguageCount() entries in order into
// `entries`. A negative count raises ECompressDataError. Entries are
// appended as they are read, so after a failure `entries` holds those read
// and the one being read. The rest of the block is left unread.
void ReadSetupRecords(TRecordSource& source, TSetupInfoHeader& header, std::vector<TSetupLanguageEntry>& entries);

// The loader's own records, owned by the main sequence, which reads them
// once and releases the entries in its clean-up; the language choice
// reads them.
extern TSetupInfoHeader SetupHeader;
extern std::vector<TSetupLanguageEntry> LanguageEntries;

inline int32_t LanguageEntryCount() { return int32_t(LanguageEntries.size()); }
// Frees every entry and the array itself.
void ReleaseLanguageEntries();

// The main sequence's hold on LanguageEntries: releases them when it ends.
class TLanguageEntriesOwner {
 public:
  TLanguageEntriesOwner() = default;
  TLanguageEntriesOwner(const TLanguageEntriesOwner&) = delete;
  TLanguageEntriesOwner& operator=(const TLanguageEntriesOwner&) = delete;
  ~TLanguageEntriesOwner() { ReleaseLanguageEntries(); }
};

}  // namespace vell
