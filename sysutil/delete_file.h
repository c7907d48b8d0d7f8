#pragma once
// Deleting a file that another process may still hold open for a moment.

#include <cstdint>
#include <functional>
#include <string>

namespace vell {

#ifdef _WIN32
// Up to `attempts` tries of DeleteFileA, waiting `firstWaitMs` before the
// second and `laterWaitMs` before each later one; stops at success or when
// the file or its directory is missing. Reports nothing: a file that stays
// is left behind. `sleep` replaces Sleep.
void DeleteFileWithRetries(const std::string& path, int attempts, uint32_t firstWaitMs,
                           uint32_t laterWaitMs, const std::function<void(uint32_t)>& sleep);
void DeleteFileWithRetries(const std::string& path, int attempts, uint32_t firstWaitMs,
                           uint32_t laterWaitMs);
#endif

}  // namespace vell
