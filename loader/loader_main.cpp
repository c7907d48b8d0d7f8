#include <windows.h>

#include <cstdlib>

#include "loader/run_loader.h"

// The run-time library's default terminate handler writes the exception's
// demangled type name to stderr, which a GUI program does not have, and
// brings the whole demangler along. Defining it here keeps the library's
// one, and with it the demangler, out of the loader. RunLoader catches every
// exception: only a fault, such as an exception leaving a noexcept
// function, reaches terminate.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { vell::RunLoader(); }
