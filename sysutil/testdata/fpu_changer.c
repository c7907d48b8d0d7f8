/* Changes the caller's floating-point state while it is loaded, and keeps
   what it saw for the test to read. */
#include <windows.h>

__declspec(dllexport) unsigned short ControlWordSet;
__declspec(dllexport) unsigned ErrorModeAtLoad;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    unsigned short word = 0x027F; /* 53-bit precision, all exceptions masked */
    volatile double zero = 0.0;
    volatile double one = 1.0;
    __asm__ volatile("fldcw %0" : : "m"(word));
    one = one / zero; /* masked: only sets the zero-divide flag */
    __asm__ volatile("fnstcw %0" : "=m"(ControlWordSet));
    ErrorModeAtLoad = GetErrorMode();
  }
  return TRUE;
}
