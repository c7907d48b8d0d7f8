/*
 * Checks ReadableTypeName in two ways. For types that can be thrown, it is compared with both an
 * expected spelling and the run-time library's demangler. Templates, functions, arrays and
 * malformed names must come back unchanged.
 */
#include "setupdata/type_names.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ios>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "base/exceptions.h"

// At global scope, so its mangled name has no nested prefix.
struct TGlobalClass {};

namespace vell {
namespace {

// Inside the anonymous namespace, so its name exercises the _GLOBAL_ component.
struct TOddObject {
  struct TInner {};
};

// The run-time library's demangler, the reference for the readable names.
std::string Demangled(const char* mangled) {
  int status = 0;
  char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // Status 0 is the demangler's success. Any failure yields a text that no expected name equals.
  std::string result = status == 0 && text != nullptr ? text : "(not demangled)";
  std::free(text);
  return result;
}

TEST(ReadableTypeName, TypesThatCanBeThrown) {
  const std::pair<const std::type_info&, std::string> cases[] = {
      {typeid(int), "int"},
      {typeid(unsigned long long), "unsigned long long"},
      {typeid(const char*), "char const*"},
      {typeid(char* const volatile*), "char* const volatile*"},
      {typeid(void**), "void**"},
      {typeid(std::runtime_error), "std::runtime_error"},
      {typeid(std::ios_base::failure), "std::ios_base::failure[abi:cxx11]"},
      {typeid(EFileError), "vell::EFileError"},
      {typeid(TOddObject), "vell::(anonymous namespace)::TOddObject"},
      {typeid(TOddObject::TInner*), "vell::(anonymous namespace)::TOddObject::TInner*"},
      {typeid(TGlobalClass), "TGlobalClass"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first.name());
    EXPECT_EQ(ReadableTypeName(c.first.name()), c.second);
    EXPECT_EQ(ReadableTypeName(c.first.name()), Demangled(c.first.name()));
  }
}

TEST(ReadableTypeName, AnythingElseStaysMangled) {
  // The 200 'P's nest deeper than the reader's limit of 64, so the name is refused rather than
  // recursed through. "99999999999999999999x" claims a length far beyond what is left.
  const std::string cases[] = {
      typeid(std::vector<int>).name(),  // template
      typeid(void (*)(int)).name(),     // function
      typeid(int[3]).name(),            // array
      // Not well formed: cut short, lengths beyond the end, trailing bytes,
      // an empty nested name.
      "", "P", "N4vellE3", "N4vell", "9vell", "4vellx", "NE", "St", "99999999999999999999x", "3abcB",
      std::string(200, 'P') + "i",
  };
  for (const std::string& mangled : cases) EXPECT_EQ(ReadableTypeName(mangled), mangled) << mangled;
}

}  // namespace
}  // namespace vell
