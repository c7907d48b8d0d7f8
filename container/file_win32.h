#pragma once
// TFile: a TCustomFile on a Win32 file handle.

#include "base/handles_win32.h"
#include "container/file.h"

namespace vell {

class TFile : public TCustomFile {
 public:
  // Opens `fileName` (ANSI code page) with CreateFileA; raises EFileError
  // with the last error when no handle comes back, and then owns nothing.
  TFile(const std::string& fileName, TFileDisposition disposition, TFileAccessMode access,
        TFileShareMode share);

  uint64_t QueryPosition() override;
  uint64_t QuerySize() override;
  uint32_t Read(void* buffer, uint32_t count) override;
  void SeekTo(uint64_t position) override;
  void Write(const void* buffer, uint32_t count) override;

  // Ends the file at the current position.
  void TruncateAtPosition();

  HANDLE Handle() const { return FHandle.get(); }

 private:
  static HANDLE OpenHandle(const std::string& fileName, TFileDisposition disposition,
                           TFileAccessMode access, TFileShareMode share);

  const THandle FHandle;
};

}  // namespace vell
