/*
 * Checks a setup file the way its loader does, step by step, and records what each step found.
 * TInspector first finds the offset table, then repeats the four container checks, walks blocks 1
 * and 2 while parsing the setup records, loads each language's message data, and decodes the
 * engine to check its CRC. The last three steps run only when the table was read and the container
 * accepted. Each step appends TInspectCheck entries stamped with the current Section, and the
 * container and engine steps also run the loader's own routine and add a failure when it
 * disagrees. Run finally renders the text report into the result.
 */
#include "toolkit/inspector/setup_inspector.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/loader_messages.h"
#include "container/block_reader.h"
#include "container/call_addresses.h"
#include "container/crc32.h"
#include "container/engine_extraction.h"
#include "container/memory_file.h"
#include "container/offset_table.h"
#include "setupdata/messages.h"
#include "setupdata/setup_records.h"
#include "toolkit/inspector/block_walker.h"
#include "toolkit/inspector/inspect_details.h"
#include "toolkit/inspector/inspect_text.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/pe/pe_resources.h"
#include "toolkit/pe/pe_signing.h"
#include "toolkit/texts/ansi_encoding.h"

namespace vell {
namespace {

// The engine is decoded in pieces, so that a damaged EngineSize costs only
// as much memory as the block really yields.
constexpr uint32_t kEnginePiece = 1u << 20;

// Gives allocation failures a fixed wording, since bad_alloc's what() text differs between
// standard libraries. Other exceptions keep their own message.
std::string ErrorText(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "out of memory";
  return e.what();
}

class TInspector {
 public:
  TInspector(TCustomFile& file, const TInspectOptions& options)
      : File(file), Options(options), FileSize(file.QuerySize()) {}

  TInspectReport Run() {
    Report.FileSize = FileSize;
    if (InspectTable() && InspectContainer()) {
      InspectBlocks();
      InspectLanguages();
      InspectEngine();
    }
    // Clears the message table that LoadLoaderMessages fills, whichever step ended the inspection,
    // so nothing of this file stays in it.
    ClearLoaderMessages();
    Report.Text = RenderInspectText(Report);
    return std::move(Report);
  }

 private:
  void Check(const std::string& name, TCheckOutcome outcome, std::string detail = "",
             const uint64_t* offset = nullptr) {
    TInspectCheck c;
    c.Name = name;
    c.Outcome = outcome;
    c.Detail = std::move(detail);
    c.Section = Section;
    // An offset is kept only on a failed check, so passed and skipped checks never show one, even
    // when a caller passes it.
    if (offset && outcome == coFailed) {
      c.HasOffset = true;
      c.Offset = *offset;
    }
    Report.Checks.push_back(std::move(c));
  }
  void Fail(const std::string& name, uint64_t offset, std::string detail) {
    Check(name, coFailed, std::move(detail), &offset);
  }

  void EnterPart(const char* part) {
    if (Options.OnPart) Options.OnPart(part);
  }

  bool InspectTable() {
    Section = isTable;
    EnterPart("offset table");
    try {
      // The table is read raw at the resource's file offset. A missing resource or a short read
      // fails the resource check at offset 0 and stops the inspection.
      const TPeResourceLocation r = FindOffsetTableResource(TFileImage(File));
      TableOffset = r.FileOffset;
      File.SeekTo(r.FileOffset);
      File.ReadExact(&Table, sizeof Table);
    } catch (const std::exception& e) {
      Fail(kCheckResource, 0, ErrorText(e));
      return false;
    }
    Check(kCheckResource, coPassed, "resource 11111 at offset " + std::to_string(TableOffset));
    Report.Table = Table;
    Report.TableOffset = TableOffset;
    Report.BuilderMagic = std::memcmp(Table.Magic, kOffsetTableMagic, sizeof Table.Magic) == 0;
    return true;
  }

  // The four checks of CheckContainer, each with where it fails; the
  // verdict is CheckContainer's own.
  bool InspectContainer() {
    Section = isContainer;
    const char* names[] = {kCheckVersion, kCheckTableCrc, kCheckFileSize, kCheckSignature};
    size_t done = 0;
    // `done` indexes `names` and moves past each check that ran, leaving the checks after the
    // first failure to the skip loop below.
    bool ok = Table.FormatVersion == kOffsetTableVersion;
    // Offsets point into the table. Magic takes 12 bytes and the fields after it are four bytes
    // each, so FormatVersion sits at +12, EngineSize at +24, EngineCRC32 at +28 and TableCRC32 at
    // +40.
    if (!ok) Fail(names[done], TableOffset + 12, "FormatVersion is " + std::to_string(Table.FormatVersion) + ", not 1");
    else Check(names[done], coPassed);
    ++done;
    if (ok) {
      const uint32_t crc = Crc32Of(&Table, offsetof(TLoaderOffsetTable, TableCRC32));
      ok = crc == Table.TableCRC32;
      if (!ok) Fail(names[done], TableOffset + 40, "stored " + Hex32(Table.TableCRC32) + ", bytes 0-39 give " + Hex32(crc));
      else Check(names[done], coPassed);
      ++done;
    }
    if (ok) {
      const uint64_t size = FileSize;
      // A file of 2^32 bytes or more passes outright; otherwise it must hold ContainerSize bytes.
      // A 1000-byte file with ContainerSize 1200 fails at offset 1000, where the file ends.
      ok = (size >> 32) != 0 || size >= Table.ContainerSize;
      const std::string detail = "file " + std::to_string(size) + " bytes, ContainerSize " + std::to_string(Table.ContainerSize);
      if (!ok) Fail(names[done], size, detail);
      else Check(names[done], coPassed, detail);
      ++done;
      // The trailer is described only after this check passes, so FileSize - ContainerSize in
      // DescribeTrailer is never negative.
      if (ok) DescribeTrailer();
    }
    if (ok) {
      const uint64_t at = Table.HeaderOffset;
      // The signature must lie wholly inside the file. When it does not, the failure points at
      // HeaderOffset, or at the end of the file when HeaderOffset lies beyond it.
      if (at + kSetupDataSignatureSize > FileSize) {
        ok = false;
        Fail(names[done], std::min<uint64_t>(at, FileSize), "the file ends inside the signature");
      } else {
        try {
          char read[kSetupDataSignatureSize];
          File.SeekTo(at);
          File.ReadExact(read, sizeof read);
          const char* sig = reinterpret_cast<const char*>(kSetupDataSignature);
          const auto diff = std::mismatch(sig, sig + kSetupDataSignatureSize, read);
          ok = diff.first == sig + kSetupDataSignatureSize;
          // std::mismatch finds the first differing byte, so the failure offset is HeaderOffset
          // plus that byte's index.
          if (!ok) Fail(names[done], at + uint64_t(diff.first - sig), "signature differs");
          else Check(names[done], coPassed, "at offset " + std::to_string(at));
        } catch (const std::exception& e) {
          ok = false;
          Fail(names[done], at, ErrorText(e));
        }
      }
      ++done;
    }
    for (; done < 4; ++done) Check(names[done], coSkipped);

    std::string loaderError;
    try {
      CheckContainer(File, Table);
    } catch (const std::exception& e) {
      loaderError = ErrorText(e);
    }
    // The step-by-step result and CheckContainer must agree; when they do not, a "container"
    // failure is added. The container counts as accepted only when both accept it.
    if (ok != loaderError.empty())
      Fail("container", 0, "the loader's own check disagrees: " + (ok ? loaderError : std::string("accepted")));
    Report.LoaderError = loaderError;
    return ok && loaderError.empty();
  }

  // What lies past ContainerSize, which the loader never reads.
  void DescribeTrailer() {
    TInspectTrailer t;
    t.ContainerSize = Table.ContainerSize;
    t.Bytes = FileSize - Table.ContainerSize;
    try {
      const TPeCertificateTable cert = FindCertificateTable(TFileImage(File));
      t.HasCertificateTable = cert.Present;
      t.CertificateOffset = cert.FileOffset;
      t.CertificateSize = cert.Size;
      // The certificate counts as after the container only when it starts at or past ContainerSize
      // and ends within the file.
      t.CertificateAfterContainer = cert.Present && cert.FileOffset >= Table.ContainerSize &&
                                    cert.FileOffset + cert.Size <= FileSize;
    } catch (const std::exception&) {
      // Without a readable PE header there is no certificate table to find.
    }
    Report.Trailer = t;
  }

  // The walk of the block at `offset`; a read fault ends it like a defect.
  TBlockWalk Walk(const char* part, uint64_t offset) {
    EnterPart(part);
    try {
      return WalkBlock(File, offset);
    } catch (const std::exception& e) {
      TBlockWalk walk;
      walk.Offset = offset;
      walk.DefectOffset = offset;
      walk.Defect = "cannot be read: " + ErrorText(e);
      return walk;
    }
  }

  TInspectBlock& AddBlock(const char* name, const TBlockWalk& walk) {
    Report.Blocks.push_back({name, walk, ""});
    return Report.Blocks.back();
  }

  void InspectBlocks() {
    Section = isBlock1;
    // Block 1 starts right after the setup-data signature at HeaderOffset. The sum is taken in 64
    // bits, so a HeaderOffset near 2^32 cannot wrap.
    const uint64_t offset = uint64_t(Table.HeaderOffset) + kSetupDataSignatureSize;
    const TBlockWalk walk = Walk("block 1", offset);
    TInspectBlock& block1 = AddBlock("block 1", walk);
    // Failures in block 1 are placed at the block's start when its walk was sound, and otherwise
    // at the walk's defect.
    const uint64_t where = walk.Sound ? offset : walk.DefectOffset;
    std::unique_ptr<TCompressedBlockReader> reader;
    try {
      File.SeekTo(offset);
      reader = std::make_unique<TCompressedBlockReader>(File, TLZMA1SmallDecompressorClass);
    } catch (const std::exception& e) {
      Fail(kCheckBlock1Header, where, ErrorText(e));
      Check(kCheckSetupRecords, coSkipped);
      return;
    }
    Check(kCheckBlock1Header, coPassed);
    try {
      ReadRecords(*reader);
      RecordsRead = true;
      Check(kCheckSetupRecords, coPassed, std::to_string(Entries.size()) + " language entries");
    } catch (const std::exception& e) {
      Fail(kCheckSetupRecords, where, ErrorText(e));
    }
    reader.reset();
    // Runs even when the records failed, so a header read before the failure and any entries read
    // so far still reach the report.
    DescribeHeader();
    if (RecordsRead && !walk.Sound)
      block1.Note = "the loader does not read as far as the defect; the setup engine will";
    // Block 2 starts where block 1 ends, so it is walked only when block 1's walk reached its end.
    if (!walk.Sound) return;
    const TBlockWalk block2 = Walk("block 2", walk.End);
    TInspectBlock& described = AddBlock("block 2", block2);
    if (block2.Sound && block2.End != Table.EngineBlockOffset)
      described.Note = "the engine block does not follow block 2 directly";
  }

  // ReadSetupRecords, entry by entry: the entries are held as they arrive,
  // so a damaged LanguageCount cannot make the inspector claim gigabytes.
  void ReadRecords(TCompressedBlockReader& reader) {
    TBlockRecordSource source(reader);
    ReadLoaderRecord(source, Header, TSetupInfoHeader::kDeclaredSize, TSetupInfoHeader::kFirstGroupCount,
                     TSetupInfoHeader::kSecondGroupCount);
    // Set before the entries are read, so a failure among them still leaves the header to be
    // described.
    HeaderRead = true;
    const int32_t count = Header.LanguageCount();
    if (count < 0) throw ECompressDataError("Compressed block is corrupted (negative LanguageCount)");
    // A LanguageCount whose entries together would exceed 4 GiB is refused as out of memory before
    // any entry is read.
    if (uint64_t(count) * sizeof(TSetupLanguageEntry) > 0xFFFFFFFFu) throw EOutOfMemory();
    for (int32_t i = 0; i < count; ++i) {
      TSetupLanguageEntry entry;
      ReadLoaderRecord(source, entry, TSetupLanguageEntry::kDeclaredSize, TSetupLanguageEntry::kFirstGroupCount,
                       TSetupLanguageEntry::kSecondGroupCount);
      Entries.push_back(std::move(entry));
    }
  }

  void DescribeHeader() {
    if (!HeaderRead) return;
    TInspectHeader h;
    h.InstallTitle = Header.InstallTitle();
    h.LanguageCount = Header.LanguageCount();
    h.LangDetectMode = Header.LangDetectMode();
    h.StartupOptions = uint8_t(Header.StartupOptions());
    h.SkipStartupPrompt = Header.SkipStartupPrompt();
    Report.Header = h;
    // One TInspectLanguage is added per entry read, in the same order, so InspectLanguages can
    // pair Entries[i] with Report.Languages[i].
    for (const TSetupLanguageEntry& e : Entries) {
      TInspectLanguage l;
      l.Name = e.LangName();
      l.LangId = e.LangId();
      l.CodePage = e.CodePage();
      l.MessageDataSize = e.MessageData().size();
      Report.Languages.push_back(std::move(l));
    }
  }

  void InspectLanguages() {
    // Message data is checked only when every record was read. A partial set of entries is listed
    // but not checked.
    if (!RecordsRead) return;
    Section = isMessages;
    Report.MessagesRead = true;
    for (size_t i = 0; i < Entries.size(); ++i) {
      const TSetupLanguageEntry& e = Entries[i];
      TInspectLanguage& l = Report.Languages[i];
      const std::string name = std::string(kCheckMessages) + " " + QuoteBytes(e.LangName(), 32);
      const std::string& data = e.MessageData();
      try {
        // LoadLoaderMessages fills the shared LoaderMessages table. Its texts are copied into the
        // report below, before the next language overwrites them.
        LoadLoaderMessages(data.data(), data.size());
      } catch (const std::exception& error) {
        // DescribeMessageDataDefect's wording is preferred; the exception text is used only when
        // it gives none.
        std::string detail = DescribeMessageDataDefect(data);
        Check(name, coFailed, detail.empty() ? ErrorText(error) : detail);
        continue;
      }
      l.TextsLoaded = true;
      l.Texts.assign(LoaderMessages.begin(), LoaderMessages.end());
      // In the language's code page, which the loader reads the title in too.
      l.Prompt = SubstituteArgs(LoaderMessages[MsgStartupPrompt], {Header.InstallTitle()});
      const auto nonEmpty = std::count_if(l.Texts.begin(), l.Texts.end(), [](const std::string& t) { return !t.empty(); });
      Check(name, coPassed,
            std::to_string(l.Texts.size()) + " texts, " + std::to_string(nonEmpty) + " non-empty; prompt " +
                QuoteText(DecodeFromCodePage(l.CodePage, l.Prompt)));
    }
    ClearLoaderMessages();
  }

  void InspectEngine() {
    Section = isEngine;
    const TBlockWalk walk = Walk("engine block", Table.EngineBlockOffset);
    AddBlock("engine block", walk);
    const uint64_t where = walk.Sound ? walk.Offset : walk.DefectOffset;
    const uint32_t size = Table.EngineSize;
    // EngineSize is bounded before anything is allocated, since the engine's length is later
    // passed to ConvertCallAddresses as an int32_t.
    if (size > Options.MaxEngineSize || size > uint32_t(INT32_MAX)) {
      Fail(kCheckEngineBlock, TableOffset + 24, "EngineSize " + std::to_string(size) + " is too large to decode");
      Check(kCheckEngineCrc, coSkipped);
      return;
    }
    std::string engine;
    try {
      File.SeekTo(Table.EngineBlockOffset);
      TCompressedBlockReader reader(File, TLZMA1SmallDecompressorClass);
      // Grows the buffer one piece at a time. An EngineSize of 2.5 MiB reads 1 MiB, 1 MiB and then
      // 0.5 MiB, and a block that ends early throws before the rest is allocated.
      while (engine.size() < size) {
        const size_t done = engine.size();
        const uint32_t piece = std::min<uint32_t>(size - uint32_t(done), kEnginePiece);
        engine.resize(done + piece);
        reader.Read(&engine[done], piece);
      }
    } catch (const std::exception& e) {
      Fail(kCheckEngineBlock, where, ErrorText(e));
      Check(kCheckEngineCrc, coSkipped);
      return;
    }
    Check(kCheckEngineBlock, coPassed, std::to_string(size) + " bytes decoded");
    auto* bytes = reinterpret_cast<uint8_t*>(&engine[0]);
    // Two CRCs are kept: one of the bytes as decoded, and one after ConvertCallAddresses restores
    // the call addresses. Only the second is compared with EngineCRC32.
    const uint32_t storedCrc = Crc32Of(bytes, engine.size());
    ConvertCallAddresses(bytes, int32_t(engine.size()), false, 0);
    const uint32_t restoredCrc = Crc32Of(bytes, engine.size());
    Report.Engine = TInspectEngine{size, storedCrc, restoredCrc};
    const bool ok = restoredCrc == Table.EngineCRC32;
    if (ok) Check(kCheckEngineCrc, coPassed);
    else Fail(kCheckEngineCrc, TableOffset + 28, "the restored engine gives " + Hex32(restoredCrc));
    // Frees the decoded engine before DecodeEngine decodes the block again, so two copies are
    // never held at once.
    engine = std::string();

    // The loader's DecodeEngine runs on the same block. If its result disagrees with the CRC
    // result, an "engine" failure is added at the block's offset.
    std::string loaderError;
    try {
      File.SeekTo(Table.EngineBlockOffset);
      DecodeEngine(File, Table);
    } catch (const std::exception& e) {
      loaderError = ErrorText(e);
    }
    if (ok != loaderError.empty())
      Fail("engine", Table.EngineBlockOffset, "the loader's own decoder disagrees: " + (ok ? loaderError : std::string("accepted")));
  }

  TCustomFile& File;
  TInspectOptions Options;
  uint64_t FileSize;
  TInspectReport Report;
  // Stamped on each check as it is added. Each Inspect step sets it before adding any checks.
  TInspectSection Section = isTable;
  TLoaderOffsetTable Table{};
  uint64_t TableOffset = 0;
  TSetupInfoHeader Header;
  std::vector<TSetupLanguageEntry> Entries;
  bool HeaderRead = false;
  bool RecordsRead = false;
};

}  // namespace

bool TInspectReport::Accepted() const { return FirstFailure() == nullptr; }

const TInspectCheck* TInspectReport::FirstFailure() const {
  for (const TInspectCheck& c : Checks)
    if (c.Outcome == coFailed) return &c;
  return nullptr;
}

// Returns the first check of that name, or null. The text writer uses it to tell whether the
// container checks ran.
const TInspectCheck* TInspectReport::Find(const std::string& name) const {
  for (const TInspectCheck& c : Checks)
    if (c.Name == name) return &c;
  return nullptr;
}

TInspectReport InspectSetup(TCustomFile& file, const TInspectOptions& options) {
  return TInspector(file, options).Run();
}

TInspectReport InspectSetup(std::string_view file, const TInspectOptions& options) {
  // Copies the bytes into a TMemoryFile that lives for the whole inspection, so `file` needs to
  // stay valid only during the call.
  TMemoryFile memory{std::string(file)};
  return InspectSetup(memory, options);
}

}  // namespace vell
