#pragma once
// Helpers for tests that run the stand-in engine (tests/engine) and read
// its report.

#include <windows.h>

#include <map>
#include <string>

#include "base/handles_win32.h"

namespace vell::testing {

// A build-tree path as Wine sees it: the host's root is drive Z:.
inline std::string WinePath(const std::string& hostPath) {
  std::string path = hostPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path.size() >= 2 && path[1] == ':' ? path : "Z:" + path;
}

// The report's "key=value" lines; empty when there is no report.
inline std::map<std::string, std::string> ReadEngineReport(const std::string& path) {
  std::map<std::string, std::string> report;
  std::string text;
  {
    const THandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return report;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) report[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 1;
  }
  return report;
}

}  // namespace vell::testing
