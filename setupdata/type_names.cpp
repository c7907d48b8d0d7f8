#include "setupdata/type_names.h"

#include <cstring>

namespace vell {
namespace {

const char* FundamentalTypeName(char code) {
  switch (code) {
    case 'v': return "void";
    case 'w': return "wchar_t";
    case 'b': return "bool";
    case 'c': return "char";
    case 'a': return "signed char";
    case 'h': return "unsigned char";
    case 's': return "short";
    case 't': return "unsigned short";
    case 'i': return "int";
    case 'j': return "unsigned int";
    case 'l': return "long";
    case 'm': return "unsigned long";
    case 'x': return "long long";
    case 'y': return "unsigned long long";
    case 'n': return "__int128";
    case 'o': return "unsigned __int128";
    case 'f': return "float";
    case 'd': return "double";
    case 'e': return "long double";
    case 'g': return "__float128";
    default: return nullptr;
  }
}

// A recursive reader of the subset of the C++ ABI's type grammar that the
// loader can meet. Each Read* appends to `out` and returns false on
// anything outside the subset.
class TTypeNameReader {
 public:
  explicit TTypeNameReader(const std::string& mangled) : Next(mangled.c_str()), End(Next + mangled.size()) {}

  bool ReadWhole(std::string& out) { return ReadType(out, 0) && Next == End; }

 private:
  // Nesting beyond this is not a thrown type; the limit keeps hostile
  // names from exhausting the stack.
  static constexpr int kMaxDepth = 64;

  bool ReadType(std::string& out, int depth) {
    if (Next == End || depth > kMaxDepth) return false;
    const char code = *Next;
    if (code == 'P' || code == 'K' || code == 'V') {
      ++Next;
      if (!ReadType(out, depth + 1)) return false;
      out += code == 'P' ? "*" : code == 'K' ? " const" : " volatile";
      return true;
    }
    if (const char* name = FundamentalTypeName(code)) {
      ++Next;
      out += name;
      return true;
    }
    if (code == 'N') {
      ++Next;
      return ReadNested(out);
    }
    if (Skip("St")) {
      out += "std::";
      return ReadUnqualified(out);
    }
    return ReadUnqualified(out);
  }

  // N <prefix>... E, where the first component may be "St" for std.
  bool ReadNested(std::string& out) {
    bool first = true;
    if (Skip("St")) {
      out += "std";
      first = false;
    }
    while (Next != End && *Next != 'E') {
      if (!first) out += "::";
      if (!ReadUnqualified(out)) return false;
      first = false;
    }
    return !first && Skip("E");
  }

  // <length><identifier>, then any ABI tags (B <length><identifier>).
  bool ReadUnqualified(std::string& out) {
    if (!ReadSourceName(out)) return false;
    while (Skip("B")) {
      out += "[abi:";
      if (!ReadSourceName(out)) return false;
      out += ']';
    }
    return true;
  }

  bool ReadSourceName(std::string& out) {
    if (Next == End || *Next < '1' || *Next > '9') return false;
    size_t length = 0;
    while (Next != End && *Next >= '0' && *Next <= '9') {
      length = length * 10 + size_t(*Next++ - '0');
      // Longer than what is left: checked per digit, so it cannot overflow.
      if (length > size_t(End - Next)) return false;
    }
    const std::string identifier(Next, length);
    Next += length;
    // The compiler's name for an anonymous namespace: _GLOBAL__N_1 and its like.
    const bool anonymous = identifier.compare(0, 8, "_GLOBAL_") == 0 && identifier.size() > 9 &&
                           std::strchr("._$", identifier[8]) != nullptr && identifier[9] == 'N';
    out += anonymous ? "(anonymous namespace)" : identifier;
    return true;
  }

  bool Skip(const char* text) {
    const size_t n = std::strlen(text);
    if (size_t(End - Next) < n || std::memcmp(Next, text, n) != 0) return false;
    Next += n;
    return true;
  }

  const char* Next;
  const char* End;
};

}  // namespace

std::string ReadableTypeName(const std::string& mangled) {
  std::string readable;
  return TTypeNameReader(mangled).ReadWhole(readable) ? readable : mangled;
}

}  // namespace vell
