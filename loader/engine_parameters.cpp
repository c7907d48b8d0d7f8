#include "loader/engine_parameters.h"

namespace vell {
namespace {

// Capital hex digits, no leading zeros. Written by hand: the printf family
// would bring mingw's own printf into the loader.
std::string HexText(uint32_t value) {
  char digits[8];
  char* first = digits + sizeof digits;
  do {
    *--first = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  return std::string(first, digits + sizeof digits);
}

}  // namespace

std::string EngineParameters(uint32_t loaderWindow, uint32_t headerOffset, uint32_t fileDataOffset,
                             const std::string& sourceFileName, const std::string& argumentTail) {
  // The engine reads the offsets as signed 32-bit numbers.
  return "/SL5=\"$" + HexText(loaderWindow) + ',' + std::to_string(int32_t(headerOffset)) + ',' +
         std::to_string(int32_t(fileDataOffset)) + ',' + sourceFileName + "\" " + argumentTail;
}

std::string EngineCommandLine(const std::string& engineFileName, const std::string& parameters) {
  return "\"" + engineFileName + "\" " + parameters;
}

}  // namespace vell
