#pragma once
// A TCustomFile over bytes in memory: lets the parsers run on the host, in
// tests and fuzzers, and in the builder's inspector, exactly as on a TFile.

#include <string>

#include "container/file.h"

namespace vell {

class TMemoryFile : public TCustomFile {
 public:
  TMemoryFile() = default;
  explicit TMemoryFile(std::string data) : Data(std::move(data)) {}

  uint64_t QueryPosition() override { return Position; }
  uint64_t QuerySize() override { return Data.size(); }
  uint32_t Read(void* buffer, uint32_t count) override;
  void SeekTo(uint64_t position) override { Position = position; }
  void Write(const void* buffer, uint32_t count) override;

  const std::string& data() const { return Data; }

 private:
  std::string Data;
  uint64_t Position = 0;
};

}  // namespace vell
