#include "base/loader_messages.h"
#include "base/system_error.h"
#include "container/engine_extraction.h"
#include "container/file_win32.h"

namespace vell {

void ExtractEngine(TCustomFile& sourceFile, const TLoaderOffsetTable& table,
                   const std::string& destFileName) {
  // A failing seek on the own file is not the temporary file's fault: it
  // is reported as it comes.
  sourceFile.SeekTo32(table.EngineBlockOffset);
  try {
    // The file exists before anything is decoded, so that the caller's
    // clean-up, which knows its name already, also removes a file left
    // empty by a failure below.
    TFile dest(destFileName, dpCreateAlways, amWrite, smNone);
    const auto engine = DecodeEngine(sourceFile, table);
    // Sizing first makes a full disk fail before any data is written.
    dest.SeekTo32(table.EngineSize);
    dest.TruncateAtPosition();
    dest.SeekTo32(0);
    dest.Write(engine.data(), table.EngineSize);
  } catch (const EFileError& e) {
    RaiseWin32Failure(MsgTempFileCreateFailed, e.ErrorCode);
  }
}

}  // namespace vell
