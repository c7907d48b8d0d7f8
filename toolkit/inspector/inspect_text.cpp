/*
 * Turns a TInspectReport into the plain-text report. A TTextWriter walks the report once and
 * appends everything to one string stream, in this order: the offset table with its checks and
 * fields, the container checks, block 1 with its checks and the setup header, block 2, the message
 * checks with each language's used texts, the engine block and its checks, the trailer and the
 * verdict. Checks are printed by section, so each heading shows only the checks the inspector
 * stamped with that section, in the order they were added.
 */
#include "toolkit/inspector/inspect_text.h"

#include <iomanip>
#include <sstream>

#include "base/loader_messages.h"
#include "toolkit/inspector/inspect_details.h"
#include "toolkit/texts/ansi_encoding.h"

namespace vell {
namespace {

// Any outcome other than passed or failed, such as coSkipped, prints as "not reached".
const char* OutcomeText(TCheckOutcome outcome) {
  switch (outcome) {
    case coPassed: return "pass";
    case coFailed: return "FAIL";
    default: return "not reached";
  }
}

class TTextWriter {
 public:
  explicit TTextWriter(const TInspectReport& report) : R(report) {}

  std::string Render() {
    Out << "size: " << R.FileSize << " bytes\n"
        << "inspected by vellpack " << R.Version << "\n";
    Out << "\noffset table\n";
    Checks(isTable);
    if (R.Table) Table(*R.Table);
    // Container checks exist only when InspectContainer ran, which the version check marks. A
    // report that stopped at the resource therefore shows no empty container heading.
    if (R.Table && R.Find(kCheckVersion)) {
      Out << "\ncontainer checks, in the loader's order\n";
      Checks(isContainer);
      if (!R.LoaderError.empty()) Out << "  loader's error: " << R.LoaderError << "\n";
    }
    for (const TInspectBlock& b : R.Blocks) {
      // The engine block is held back here and printed after the message data, just before the
      // engine checks.
      if (b.Name == "engine block") continue;
      Block(b);
      if (b.Name == "block 1") {
        Checks(isBlock1);
        Header();
      }
      if (!b.Note.empty()) Out << "  note: " << b.Note << "\n";
    }
    if (R.MessagesRead) {
      Out << "\nmessage data\n";
      if (R.Languages.empty()) Out << "  no language entries: the loader runs without message texts\n";
      Checks(isMessages);
    }
    for (const TInspectBlock& b : R.Blocks)
      if (b.Name == "engine block") Block(b);
    Checks(isEngine);
    if (R.Trailer) Trailer(*R.Trailer);
    Verdict();
    return Out.str();
  }

 private:
  void Checks(TInspectSection section) {
    size_t language = 0;  // the message checks come one per language, in order
    for (const TInspectCheck& c : R.Checks) {
      if (c.Section != section) continue;
      Out << "  " << OutcomeText(c.Outcome) << "  " << c.Name;
      if (c.HasOffset) Out << " (offset " << c.Offset << ")";
      if (!c.Detail.empty()) Out << ": " << c.Detail;
      Out << "\n";
      // InspectLanguages adds exactly one check per language, pass or fail, so the counter stays
      // in step with R.Languages.
      if (section == isMessages && language < R.Languages.size()) UsedTexts(R.Languages[language++]);
      // The CRCs explain the outcome of the engine CRC check that follows.
      if (c.Name == kCheckEngineBlock && R.Engine)
        Out << "  CRC-32 as stored " << Hex32(R.Engine->StoredCrc) << ", with call addresses restored "
            << Hex32(R.Engine->RestoredCrc) << ", EngineCRC32 " << Hex32(R.Table->EngineCRC32) << "\n";
    }
  }

  // The texts the loader itself shows, decoded so that an author can read
  // them back.
  void UsedTexts(const TInspectLanguage& l) {
    if (!l.TextsLoaded) return;
    // Lists only the messages in kUsedLoaderMessages. Each number is right-aligned in three
    // columns, and each text is decoded through the language's code page.
    for (const TLoaderMessage m : kUsedLoaderMessages)
      Out << "    " << std::setw(3) << int(m) << "  " << QuoteText(DecodeFromCodePage(l.CodePage, l.Texts[m])) << "\n";
  }

  void Table(const TLoaderOffsetTable& t) {
    Out << "    Magic              " << QuoteBytes({reinterpret_cast<const char*>(t.Magic), 12})
        << (R.BuilderMagic ? "" : " (not the builder's; the loader does not compare it)") << "\n"
        << "    FormatVersion      " << t.FormatVersion << "\n"
        << "    ContainerSize      " << t.ContainerSize << "\n"
        << "    EngineBlockOffset  " << t.EngineBlockOffset << "\n"
        << "    EngineSize         " << t.EngineSize << "\n"
        << "    EngineCRC32        " << Hex32(t.EngineCRC32) << "\n"
        << "    HeaderOffset       " << t.HeaderOffset << "\n"
        << "    FileDataOffset     " << t.FileDataOffset << "\n"
        << "    TableCRC32         " << Hex32(t.TableCRC32) << "\n";
  }

  void Block(const TInspectBlock& b) {
    const TBlockWalk& walk = b.Walk;
    Out << "\n" << b.Name << (b.Name == "block 2" ? " (read only by the setup engine)" : "") << " at offset "
        << walk.Offset;
    if (walk.HeaderRead)
      Out << ": " << walk.StoredSize << " stored bytes, " << (walk.Compressed ? "LZMA1" : "stored") << ", "
          << walk.ChunkCount << (walk.Sound ? " chunks" : " sound chunks");
    Out << "\n";
    // Only an unsound walk has a defect, reported with the offset where the walk stopped.
    if (!walk.Sound) Out << "  defect at offset " << walk.DefectOffset << ": " << walk.Defect << "\n";
  }

  void Header() {
    if (!R.Header) return;
    const TInspectHeader& h = *R.Header;
    const uint8_t detect = h.LangDetectMode;
    // Any LangDetectMode other than 0 or 1 reads as no detection. StartupOptions keeps the tail of
    // Hex32's fixed-width form, two digits for this one-byte value.
    Out << "  setup header\n"
        << "    InstallTitle       " << QuoteBytes(h.InstallTitle) << "\n"
        << "    LanguageCount      " << h.LanguageCount << "\n"
        << "    LangDetectMode     " << int(detect)
        << (detect == 0 ? " (user-interface language)" : detect == 1 ? " (user locale)" : " (no detection)") << "\n"
        << "    StartupOptions     " << "0x" << Hex32(h.StartupOptions).substr(8)
        << (h.SkipStartupPrompt ? " (no startup prompt)" : " (startup prompt shown)") << "\n";
    for (size_t i = 0; i < R.Languages.size(); ++i) {
      const TInspectLanguage& l = R.Languages[i];
      // LangId keeps the last four hex digits of Hex32's form, so id 0x0407 prints as 0x0407.
      Out << "  language " << i << ": LangName " << QuoteBytes(l.Name) << ", LangId "
          << "0x" << Hex32(l.LangId).substr(6) << ", CodePage " << l.CodePage << ", MessageData "
          << l.MessageDataSize << " bytes\n";
    }
  }

  void Trailer(const TInspectTrailer& t) {
    Out << "\nafter the container (offset " << t.ContainerSize << ")\n"
        << "  " << t.Bytes << " bytes, which the loader does not read\n";
    if (!t.HasCertificateTable) return;
    Out << "  signature: certificate table of " << t.CertificateSize << " bytes at offset "
        << t.CertificateOffset;
    // A certificate that overlaps the container or runs past the end of the file gets the second
    // wording.
    if (t.CertificateAfterContainer)
      Out << ", not part of the setup data\n";
    else
      Out << ", not wholly after the container: signing after the build puts it there\n";
  }

  void Verdict() {
    Out << "\nverdict: ";
    // The first failed check, in the order added, decides the verdict, so a later failure never
    // replaces it here.
    if (const TInspectCheck* failure = R.FirstFailure()) {
      Out << "the loader rejects this file: " << failure->Name << " fails";
      if (failure->HasOffset) Out << " at offset " << failure->Offset;
    } else {
      Out << "the loader accepts this file";
    }
    Out << "\n";
  }

  const TInspectReport& R;
  std::ostringstream Out;
};

}  // namespace

std::string RenderInspectText(const TInspectReport& report) { return TTextWriter(report).Render(); }

}  // namespace vell
