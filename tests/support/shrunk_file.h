#pragma once
// A file that claims to be longer than it is, as a file does that shrinks
// after it was measured: a block passes its end-of-file test, and then a
// chunk cannot be read in full.

#include "container/memory_file.h"

namespace vell::testdata {

class TShrunkFile : public TMemoryFile {
 public:
  using TMemoryFile::TMemoryFile;
  uint64_t QuerySize() override { return TMemoryFile::QuerySize() + 100000; }
};

}  // namespace vell::testdata
