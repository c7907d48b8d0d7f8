/*
 * Retries DeleteFileA with waits only between attempts, so n attempts sleep at most n-1 times; the
 * overload without a sleep function passes the system's Sleep.
 */
#include <windows.h>

#include "sysutil/delete_file.h"

namespace vell {

void DeleteFileWithRetries(const std::string& path, int attempts, uint32_t firstWaitMs,
                           uint32_t laterWaitMs, const std::function<void(uint32_t)>& sleep) {
  for (int i = 0; i < attempts; ++i) {
    // There is no wait before the first attempt; the second waits the first delay and every later
    // one the longer.
    if (i == 1) sleep(firstWaitMs);
    if (i >= 2) sleep(laterWaitMs);
    if (DeleteFileA(path.c_str())) return;
    const DWORD code = GetLastError();
    // Already gone; any other error (a handle still open) may pass.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return;
  }
}

void DeleteFileWithRetries(const std::string& path, int attempts, uint32_t firstWaitMs,
                           uint32_t laterWaitMs) {
  DeleteFileWithRetries(path, attempts, firstWaitMs, laterWaitMs,
                        [](uint32_t ms) { Sleep(ms); });
}

}  // namespace vell
