#pragma once
// The loader's own temporary directory: "kq-" + five base-32 digits +
// ".tmp" in the user's temporary directory, the digits chosen from a
// pseudo-random start value.

#include <cstdint>
#include <functional>
#include <string>

#include "base/temp_directory.h"
#ifdef _WIN32
#include "sysutil/ansi_path_win32.h"
#endif

namespace vell {

// State of the pseudo-random generator; 0 at start, set from the clock
// once before the directory is made. Nothing else draws from it.
extern uint32_t RandomSeed;

struct TTimeOfDay {
  uint16_t Hour, Minute, Second, Milliseconds;
};

// Sets RandomSeed to the milliseconds since midnight of `clock`'s time.
void SeedRandomFromClock(const std::function<TTimeOfDay()>& clock);
// Advances RandomSeed and returns a number below `range`: the upper 32
// bits of the new seed times `range`.
uint32_t RandomBelow(uint32_t range);

// The low 25 bits of `number` as five digits of "0-9A-V", most significant
// first.
std::string Base32Digits(uint32_t number);

// A path "<directory>\kq-XXXXX<extension>" for which `exists` answers
// false, trying the names after a random start value in turn. Raises
// Exception with message 69 when every other name is taken, after
// 2^25 - 1 tests.
std::string FindFreeName(const std::string& directory, const std::string& extension,
                         const std::function<bool(const std::string&)>& exists);

#ifdef _WIN32
// The value of an environment variable that names a path: AnsiPathOf its
// UTF-16 value, with `shortPath` as the short-name step, or what
// GetEnvironmentVariableA gives when there is none (the older platform);
// empty when missing, empty or without an exact ANSI name. `name` is
// ASCII.
std::string ReadEnvVar(const char* name, TShortPathStep shortPath);
std::string ReadEnvVar(const char* name);
// The Windows directory, the same way.
std::string WindowsDirPath();
// The first of TMP, TEMP and (on NT only) USERPROFILE that names an
// existing directory, else the Windows directory; made full, with a
// trailing backslash. Empty when not even the Windows directory has an
// exact ANSI name.
std::string TempBasePath(bool ntPlatform, TShortPathStep shortPath);
std::string TempBasePath(bool ntPlatform);
std::string TempBasePath();
// From GetSystemTime, in UTC.
void SeedRandomFromClock();
std::string FindFreeName(const std::string& directory, const std::string& extension);
// Creates a fresh directory and returns its owner, which removes it when
// empty. A name taken by another process in the meantime leads to a new
// search; any other failure raises the Win32 failure with message 47.
// On the NT platform only SYSTEM, the Administrators and the process's
// user may use the directory; when that security cannot be made, nothing
// is created and the failure names the first free name. The older
// platform has no security and gets none.
// `exists` replaces the existence test of the name search, `ntPlatform`
// the platform test, `advapi32` the search for advapi32's functions.
TTempDirectory MakeTempDirectory(const std::function<bool(const std::string&)>& exists, bool ntPlatform,
                                 const std::function<void*(const char* name)>& advapi32);
TTempDirectory MakeTempDirectory(const std::function<bool(const std::string&)>& exists);
TTempDirectory MakeTempDirectory();
#endif

}  // namespace vell
