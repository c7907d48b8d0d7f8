#pragma once
// The handshake parameter that the engine receives first on its command
// line: where to send its requests, where the setup data lie, and which
// file holds them, followed by the loader's own command tail.

#include <cstdint>
#include <string>

namespace vell {

// /SL5="$<window in capital hex>,<headerOffset>,<fileDataOffset>,<source>"
// then one blank and `argumentTail` byte for byte. The offsets are written
// as signed 32-bit decimals, as the engine reads them.
std::string EngineParameters(uint32_t loaderWindow, uint32_t headerOffset, uint32_t fileDataOffset,
                             const std::string& sourceFileName, const std::string& argumentTail);

// The engine's whole command line: its quoted file name, a blank, the
// parameters.
std::string EngineCommandLine(const std::string& engineFileName, const std::string& parameters);

}  // namespace vell
