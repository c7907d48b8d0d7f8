#pragma once
// The writing side's streams. A setup is written front to back into a sink
// and its large inputs are read piece by piece from sources, so that the
// builder's memory does not grow with them. The in-memory forms serve the
// tests and every caller that builds a setup in memory.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/errors/build_error.h"

namespace vell {

class TByteSink {
 public:
  virtual ~TByteSink() = default;
  // Appends `size` bytes after everything appended so far; raises on a
  // fault, never writes a part silently.
  virtual void Append(const void* data, size_t size) = 0;
  // Replaces `size` bytes appended earlier at `offset` (a placeholder that
  // is filled in once its value is known).
  virtual void Overwrite(uint64_t offset, const void* data, size_t size) = 0;
  // The number of bytes appended so far.
  virtual uint64_t Size() const = 0;

  void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
};

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Every byte the source will give, known before the first read.
  virtual uint64_t Size() const = 0;
  // Fills `buffer` with the next `size` bytes. Raises when they cannot all
  // be read: a source never gives fewer bytes than it announced.
  virtual void ReadNext(void* buffer, size_t size) = 0;
};

class TStringSink : public TByteSink {
 public:
  explicit TStringSink(std::string& out) : Out(out) {}
  void Append(const void* data, size_t size) override { Out.append(static_cast<const char*>(data), size); }
  void Overwrite(uint64_t offset, const void* data, size_t size) override {
    std::memcpy(&Out[size_t(offset)], data, size);
  }
  uint64_t Size() const override { return Out.size(); }
  using TByteSink::Append;

 private:
  std::string& Out;
};

class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(std::string_view data) : Data(data) {}
  uint64_t Size() const override { return Data.size(); }
  void ReadNext(void* buffer, size_t size) override {
    if (size > Data.size() - Position) throw EBuildError("read past the end of the data in memory");
    std::memcpy(buffer, Data.data() + Position, size);
    Position += size;
  }

 private:
  std::string_view Data;
  size_t Position = 0;
};

}  // namespace vell
