#pragma once
// Readable names of the types that may be thrown, without the run-time
// library's demangler (which alone would take a quarter of the loader).

#include <string>

namespace vell {

// The source-code spelling of a type from its mangled name (what
// std::type_info::name gives): fundamental types, namespaces and nested
// classes, the anonymous namespace, ABI tags, const/volatile and pointers,
// written as the C++ ABI's demangler writes them ("char const*").
// Anything else (templates, functions, arrays, local classes) gives the
// mangled name unchanged, as does a name that is not well formed.
std::string ReadableTypeName(const std::string& mangled);

}  // namespace vell
