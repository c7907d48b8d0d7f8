#pragma once
// The setup engine travels as one compressed block whose content is the
// engine with its call addresses made absolute. Extraction turns it back
// into an executable file and checks it before writing a single byte.

#include <string>

#include "base/work_area.h"
#include "container/file.h"
#include "container/offset_table.h"

namespace vell {

// Reads the engine block at the file's current position: decompresses
// exactly table.EngineSize bytes, restores the call addresses and checks
// the CRC-32 against table.EngineCRC32, and returns a block holding those
// bytes (and one byte for an empty engine). Damaged
// block data and a CRC mismatch raise the corruption error
// (RaiseDataCorrupt); a file error while reading passes as EFileError, no
// memory as EOutOfMemory.
TWorkArea DecodeEngine(TCustomFile& sourceFile, const TLoaderOffsetTable& table);

#ifdef _WIN32
// Seeks `sourceFile` to the engine block, creates `destFileName` (empty,
// exclusive), decodes the engine and only then sizes and writes the file in
// one piece. A file error after the seek becomes the Win32 failure error of
// message 97 with the file error's code; on a CRC mismatch the destination
// stays behind with length 0 for the caller's clean-up. Leaves no handle
// open and no buffer allocated, whatever happens.
void ExtractEngine(TCustomFile& sourceFile, const TLoaderOffsetTable& table,
                   const std::string& destFileName);
#endif

}  // namespace vell
