#include "loader/engine_parameters.h"

#include <cstdio>

namespace vell {

std::string EngineParameters(uint32_t loaderWindow, uint32_t headerOffset, uint32_t fileDataOffset,
                             const std::string& sourceFileName, const std::string& argumentTail) {
  char head[64];
  const int n = std::snprintf(head, sizeof head, "/SL5=\"$%X,%d,%d,", unsigned(loaderWindow),
                              int(int32_t(headerOffset)), int(int32_t(fileDataOffset)));
  std::string parameters(head, size_t(n));
  parameters += sourceFileName;
  parameters += "\" ";
  parameters += argumentTail;
  return parameters;
}

std::string EngineCommandLine(const std::string& engineFileName, const std::string& parameters) {
  return "\"" + engineFileName + "\" " + parameters;
}

}  // namespace vell
