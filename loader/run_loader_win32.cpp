#include <windows.h>

#include <string>

#include "base/exceptions.h"
#include "container/file_win32.h"
#include "container/offset_table.h"
#include "loader/run_loader.h"

namespace vell {

// Checks the own file's container and reports the first defect.
void RunLoader() {
  UINT exitCode = 1;
  try {
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
    TFile sourceFile(std::string(name, length), dpOpenExisting, amRead, smRead);
    CheckContainer(sourceFile, *LoadOffsetTable());
    exitCode = 0;
  } catch (const Exception& e) {
    MessageBoxA(nullptr, e.what(), nullptr, MB_OK | MB_ICONERROR);
  }
  ExitProcess(exitCode);
}

}  // namespace vell
