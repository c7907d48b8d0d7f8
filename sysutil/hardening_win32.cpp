#include <windows.h>

#include "base/system_error.h"
#include "base/system_function_win32.h"
#include "sysutil/hardening.h"

namespace vell {
namespace {
constexpr DWORD kSafeSearchModePermanent = 0x8001;  // safe search mode | permanent
constexpr DWORD kDepEnable = 1;                     // PROCESS_DEP_ENABLE
}  // namespace

void HardenProcess(const TProcLookup& lookup) {
  using TSetDllDirectoryW = BOOL(WINAPI*)(LPCWSTR);
  using TSetSearchPathMode = BOOL(WINAPI*)(DWORD);
  using TSetProcessDEPPolicy = BOOL(WINAPI*)(DWORD);
  // The empty name takes the current directory out of the DLL search.
  if (auto set = reinterpret_cast<TSetDllDirectoryW>(lookup("SetDllDirectoryW"))) set(L"");
  if (auto set = reinterpret_cast<TSetSearchPathMode>(lookup("SetSearchPathMode")))
    set(kSafeSearchModePermanent);
  if (auto set = reinterpret_cast<TSetProcessDEPPolicy>(lookup("SetProcessDEPPolicy")))
    set(kDepEnable);
}

void HardenProcess() { HardenProcess(Kernel32Function); }

namespace {

uint16_t X87ControlWord() {
  uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

// fnclex first: loading a control word that unmasks a pending exception
// would otherwise raise it at the next floating-point instruction.
void RestoreX87(uint16_t controlWord) { asm volatile("fnclex\n\tfldcw %0" : : "m"(controlWord)); }

class TLoadStateGuard {
 public:
  explicit TLoadStateGuard(unsigned errorMode)
      : PreviousErrorMode(SetErrorMode(errorMode)), ControlWord(X87ControlWord()) {}
  ~TLoadStateGuard() {
    RestoreX87(ControlWord);
    SetErrorMode(PreviousErrorMode);
  }
  TLoadStateGuard(const TLoadStateGuard&) = delete;
  TLoadStateGuard& operator=(const TLoadStateGuard&) = delete;

 private:
  UINT PreviousErrorMode;
  uint16_t ControlWord;
};

}  // namespace

void* LoadLibraryWithErrorMode(const char* name, unsigned errorMode) {
  // A library's start-up code may change the floating-point settings.
  TLoadStateGuard guard(errorMode);
  return LoadLibraryA(name);
}

void EarlySystemSetup() {
  LoadLibraryWithErrorMode("shell32.dll", SEM_NOOPENFILEERRORBOX);
  // A code without a message: only the system's lookup work matters.
  SystemErrorText(0x4C783AFB);
}

void TouchPageWord(volatile uint32_t* address) {
  asm volatile("lock orl $0, %0" : "+m"(*address) : : "memory");
}

namespace {

enum TTouchPlan { tpSkip, tpTouch, tpLiftAndTouch };

// Modifier bits such as PAGE_NOCACHE must not hide a read-only page, so
// the plan looks at the basic protection only.
TTouchPlan PlanFor(DWORD protect) {
  switch (protect & 0xFF) {
    case PAGE_NOACCESS:
    case PAGE_READONLY:
    case PAGE_EXECUTE:
    case PAGE_EXECUTE_READ:
      return tpLiftAndTouch;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
      return tpTouch;
    default:
      return tpSkip;
  }
}

}  // namespace

void TouchImagePages(const void* imageBase) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const SIZE_T pageSize = info.dwPageSize;
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(imageBase, &region, sizeof region) == 0) return;
  while (region.AllocationBase == imageBase) {
    if (region.State == MEM_COMMIT && (region.Protect & PAGE_GUARD) == 0) {
      TTouchPlan plan = PlanFor(region.Protect);
      DWORD oldProtect = 0;
      // A region that cannot be made writable would fault: pass it over.
      if (plan == tpLiftAndTouch &&
          !VirtualProtect(region.BaseAddress, region.RegionSize, PAGE_EXECUTE_READWRITE,
                          &oldProtect))
        plan = tpSkip;
      if (plan != tpSkip) {
        char* base = static_cast<char*>(region.BaseAddress);
        for (SIZE_T offset = 0; offset < region.RegionSize; offset += pageSize)
          TouchPageWord(reinterpret_cast<volatile uint32_t*>(base + offset));
      }
      if (plan == tpLiftAndTouch)
        VirtualProtect(region.BaseAddress, region.RegionSize, oldProtect, &oldProtect);
    }
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (VirtualQuery(next, &region, sizeof region) == 0) return;
  }
}

}  // namespace vell
