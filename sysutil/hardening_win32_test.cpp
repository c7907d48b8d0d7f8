/*
 * Tests the process-hardening helpers against the real process. HardenProcess gets a lookup that
 * hands out fakes recording their arguments in Calls. LoadLibraryWithErrorMode loads a test
 * library that changes the FPU control word and records the error mode it was loaded under.
 * TouchImagePages runs on the test's own image, on a copy-on-write file view and on a hand-built
 * allocation. PagesOf and SumOfReadOnlyPages take snapshots of protections and read-only contents
 * before and after, so any change shows up as a mismatch.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "base/handles_win32.h"
#include "sysutil/hardening.h"
#include "tests/support/temp_dir_win32.h"

namespace vell {
namespace {

using vell::testing::TScopedTempDir;

// Keyed by function name and cleared before each run, so a function that was never found leaves no
// key at all.
std::map<std::string, DWORD> Calls;

BOOL WINAPI FakeSetDllDirectoryW(LPCWSTR name) {
  // Records 0 for an empty name and 1 for anything else, null included, so the test can tell a
  // call with an empty string apart.
  Calls["SetDllDirectoryW"] = name != nullptr && name[0] == 0 ? 0 : 1;
  return TRUE;
}
BOOL WINAPI FakeSetSearchPathMode(DWORD mode) {
  Calls["SetSearchPathMode"] = mode;
  return TRUE;
}
BOOL WINAPI FakeSetProcessDEPPolicy(DWORD flags) {
  Calls["SetProcessDEPPolicy"] = flags;
  return TRUE;
}

TEST(HardenProcess, MissingFunctionsArePassedOver) {
  const std::map<std::string, DWORD> all = {
      {"SetDllDirectoryW", 0}, {"SetSearchPathMode", 0x8001}, {"SetProcessDEPPolicy", 1}};
  // The empty entry matches no name, so the first run finds all three functions. Each later run
  // hides one and expects only that key to be absent, the other two still being called.
  for (const std::string missing : {"", "SetDllDirectoryW", "SetSearchPathMode", "SetProcessDEPPolicy"}) {
    Calls.clear();
    HardenProcess([&](const char* name) -> void* {
      const std::string n = name;
      if (n == missing) return nullptr;
      if (n == "SetDllDirectoryW") return reinterpret_cast<void*>(FakeSetDllDirectoryW);
      if (n == "SetSearchPathMode") return reinterpret_cast<void*>(FakeSetSearchPathMode);
      if (n == "SetProcessDEPPolicy") return reinterpret_cast<void*>(FakeSetProcessDEPPolicy);
      return nullptr;
    });
    auto expected = all;
    expected.erase(missing);
    EXPECT_EQ(Calls, expected) << "missing " << missing;
  }
}

uint16_t ControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}
uint16_t StatusWord() {
  uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}

// Directory of the running executable plus `name`. With no backslash in the module path, npos + 1
// wraps to 0 and only `name` comes back.
std::string BesideTheTest(const char* name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

TEST(LoadLibraryWithErrorMode, LibraryLeavesNoTraceInTheCallersState) {
  const UINT outerMode = SEM_FAILCRITICALERRORS;
  // A known outer error mode and a known control word (fninit, then fldcw) make any change left by
  // the library visible.
  const UINT before = SetErrorMode(outerMode);
  const uint16_t word = 0x037F;
  asm volatile("fninit\n\tfldcw %0" : : "m"(word));

  void* module = LoadLibraryWithErrorMode(BesideTheTest("fpu_changer.dll").c_str(),
                                          SEM_NOOPENFILEERRORBOX);
  // Read straight after the load, before other code can touch the FPU or the error mode.
  const uint16_t controlAfter = ControlWord();
  const uint16_t statusAfter = StatusWord();
  const UINT modeAfter = GetErrorMode();
  void* missing = LoadLibraryWithErrorMode("no_such_library_here.dll", SEM_NOOPENFILEERRORBOX);
  const UINT modeAfterMissing = GetErrorMode();
  // Restored before any ASSERT, so an early return still leaves the error mode as the following
  // tests expect.
  SetErrorMode(before);

  ASSERT_NE(module, nullptr);
  const HMODULE m = static_cast<HMODULE>(module);
  const auto* controlSet = reinterpret_cast<const uint16_t*>(GetProcAddress(m, "ControlWordSet"));
  const auto* modeAtLoad = reinterpret_cast<const unsigned*>(GetProcAddress(m, "ErrorModeAtLoad"));
  // The library exports what it saw: the control word it set, and the mode in force while it
  // loaded, which must be the requested one rather than the outer one.
  ASSERT_TRUE(controlSet && modeAtLoad);
  EXPECT_EQ(*controlSet, 0x027F);  // the library did change it
  EXPECT_EQ(*modeAtLoad, unsigned(SEM_NOOPENFILEERRORBOX));
  EXPECT_EQ(controlAfter, 0x037F);
  EXPECT_EQ(statusAfter & 0x3F, 0);  // its zero-divide flag was cleared
  EXPECT_EQ(modeAfter, outerMode);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(modeAfterMissing, outerMode);
}

TEST(EarlySystemSetup, LoadsShell32QuietlyOnce) {
  const UINT before = GetErrorMode();
  EarlySystemSetup();
  EXPECT_NE(GetModuleHandleA("shell32.dll"), nullptr);
  EXPECT_EQ(GetErrorMode(), before);
}

// One page as VirtualQuery reports it. operator== compares all four fields so that whole snapshots
// compare with EXPECT_EQ.
struct TRegion {
  const void* Base;
  SIZE_T Size;
  DWORD State, Protect;
  bool operator==(const TRegion& o) const {
    return Base == o.Base && Size == o.Size && State == o.State && Protect == o.Protect;
  }
};

// The protection of every page of the allocation at `base`, page by page
// so that regions split by copy-on-write still compare.
std::vector<TRegion> PagesOf(const void* base) {
  std::vector<TRegion> pages;
  MEMORY_BASIC_INFORMATION info;
  const char* p = static_cast<const char*>(base);
  // Stops when VirtualQuery fails or the next region belongs to another allocation. Each region is
  // cut into 4096-byte entries, so a 12288-byte region gives three.
  while (VirtualQuery(p, &info, sizeof info) != 0 && info.AllocationBase == base) {
    for (SIZE_T offset = 0; offset < info.RegionSize; offset += 4096) {
      // A written copy-on-write page reads as writable from then on.
      DWORD protect = info.Protect;
      if (protect == PAGE_WRITECOPY) protect = PAGE_READWRITE;
      if (protect == PAGE_EXECUTE_WRITECOPY) protect = PAGE_EXECUTE_READWRITE;
      pages.push_back({p + offset, 4096, info.State, protect});
    }
    p = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
  }
  return pages;
}

// Sum of the read-only and code pages of the allocation at `base`.
uint32_t SumOfReadOnlyPages(const void* base) {
  uint32_t sum = 0;
  for (const TRegion& page : PagesOf(base)) {
    // Only pages that cannot be written are summed; writable data may change on its own.
    if (page.Protect != PAGE_READONLY && page.Protect != PAGE_EXECUTE_READ) continue;
    const auto* words = static_cast<const volatile uint32_t*>(page.Base);
    // Folds in each word as sum * 31 + word, wrapping modulo 2^32: words 1 then 2 give 1, then 33.
    for (size_t i = 0; i < page.Size / 4; ++i) sum = sum * 31 + words[i];
  }
  return sum;
}

// A writable global of the image with a known value, which touching must leave unchanged.
volatile uint32_t WritableWord = 0xC0FFEE00;

TEST(TouchImagePages, OwnImageKeepsItsProtectionsAndValues) {
  const void* image = GetModuleHandleA(nullptr);
  const std::vector<TRegion> before = PagesOf(image);
  bool hasCode = false, hasData = false;
  for (const TRegion& r : before) {
    hasCode |= r.Protect == PAGE_EXECUTE_READ;
    hasData |= r.Protect == PAGE_READWRITE;
  }
  ASSERT_TRUE(hasCode && hasData);
  const uint32_t sum = SumOfReadOnlyPages(image);
  TouchImagePages(image);
  EXPECT_EQ(PagesOf(image), before);
  EXPECT_EQ(SumOfReadOnlyPages(image), sum);
  EXPECT_EQ(WritableWord, 0xC0FFEE00u);
}

// A copy-on-write view of a file: a touched page keeps its content when
// the file changes beneath it, an untouched one follows the file. The
// view's read-only page cannot be lifted to PAGE_EXECUTE_READWRITE (the
// mapping has no execute right), so it must be passed over, not written.
TEST(TouchImagePages, TouchedPagesBecomePrivateAndUnliftablePagesAreSkipped) {
  TScopedTempDir dir;
  const std::string path = dir / "image.bin";
  const THandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file);
  const SIZE_T page = 4096;
  DWORD done = 0;
  // Three pages: all 'A' in the file at first, all 'B' once TouchImagePages has run.
  const std::string before(3 * page, 'A'), after(3 * page, 'B');
  ASSERT_TRUE(WriteFile(file.get(), before.data(), DWORD(before.size()), &done, nullptr));
  const THandle mapping(CreateFileMappingA(file.get(), nullptr, PAGE_WRITECOPY, 0, 0, nullptr));
  ASSERT_TRUE(mapping);
  char* view = static_cast<char*>(MapViewOfFile(mapping.get(), FILE_MAP_COPY, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  DWORD old;
  // The third page becomes the read-only page the call must skip.
  ASSERT_TRUE(VirtualProtect(view + 2 * page, page, PAGE_READONLY, &old));
  const std::vector<TRegion> protections = PagesOf(view);

  TouchImagePages(view);
  SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
  ASSERT_TRUE(WriteFile(file.get(), after.data(), DWORD(after.size()), &done, nullptr));

  // The first two pages were touched and keep private copies of 'A'; the third follows the file to
  // 'B'.
  EXPECT_EQ(view[0], 'A');
  EXPECT_EQ(view[page], 'A');
  EXPECT_EQ(view[2 * page], 'B');
  EXPECT_EQ(PagesOf(view), protections);
  UnmapViewOfFile(view);
}

TEST(TouchImagePages, GuardAndReservedPagesAreLeftAlone) {
  const DWORD protections[] = {PAGE_READWRITE,    PAGE_READONLY, 0 /* reserved */,
                               PAGE_READWRITE | PAGE_GUARD, PAGE_EXECUTE_READ,
                               PAGE_NOACCESS};
  const SIZE_T page = 4096, count = sizeof protections / sizeof protections[0];
  char* base = static_cast<char*>(VirtualAlloc(nullptr, page * count, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  for (SIZE_T i = 0; i < count; ++i) {
    if (protections[i] == 0) continue;
    // Committed read-write first so it can be stamped with 0xA5A50000 plus its index before it
    // gets its final protection.
    char* p = static_cast<char*>(VirtualAlloc(base + i * page, page, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_EQ(p, base + i * page);
    *reinterpret_cast<uint32_t*>(p) = 0xA5A50000 + uint32_t(i);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(p, page, protections[i], &old));
  }
  const std::vector<TRegion> before = PagesOf(base);
  TouchImagePages(base);  // a touched guard or reserved page would fault
  EXPECT_EQ(PagesOf(base), before);
  // Only indices 0, 1 and 4 (read-write, read-only, execute-read) read without a fault.
  for (SIZE_T i : {0, 1, 4}) EXPECT_EQ(*reinterpret_cast<uint32_t*>(base + i * page), 0xA5A50000 + i);
  VirtualFree(base, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace vell
