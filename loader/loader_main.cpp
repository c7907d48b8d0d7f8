#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>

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

// The run-time library's string code reports its errors through these
// helpers. The library's own versions throw its exception classes, whose
// constructors link a second, reference-counted string implementation
// (about 50 KB). Here a length error, also that of a wide string's
// buffer, is an allocation failure, as the loader treats it anyway; the
// others mean a fault in the loader and reach the error box under a name
// of their own. Should another library member
// still need the library's versions, the link fails on the duplicates.
namespace vell::runtime {
class logic_error : public std::exception {};
class out_of_range : public logic_error {};
}  // namespace vell::runtime

namespace std {
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_alloc(); }
void __throw_length_error(const char*) { throw std::bad_alloc(); }
void __throw_logic_error(const char*) { throw vell::runtime::logic_error(); }
void __throw_out_of_range_fmt(const char*, ...) { throw vell::runtime::out_of_range(); }
}  // namespace std

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { vell::RunLoader(); }
