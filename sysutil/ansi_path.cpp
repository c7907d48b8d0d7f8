#include "sysutil/ansi_path.h"

namespace vell {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Puts the short name of `path` up to `end` in place of the component from
// `begin` to `end`, when the code page holds that name exactly; `end`
// moves to the end of the name.
bool TakeShortName(std::wstring& path, size_t begin, size_t& end, const TAnsiPathSystem& system) {
  std::wstring name = system.ShortPath(path.substr(0, end));
  name.erase(0, name.find_last_of(L"\\/") + 1);
  std::string ansi;
  if (name.empty() || !system.ToExactAnsi(name, ansi)) return false;
  path.replace(begin, end - begin, name);
  end = begin + name.size();
  return true;
}

}  // namespace

std::string ExactAnsiPath(const std::wstring& path, const TAnsiPathSystem& system) {
  std::string ansi;
  if (system.ToExactAnsi(path, ansi) && ansi.size() < kMaxAnsiPath) return ansi;

  // "\\server\share" begins with two empty components.
  const bool onServer = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  std::wstring chosen = path;
  // The components the code page lacks, which must take their short
  // names; then, while too long, every folder, for the room that what is
  // made inside it needs as well; then the name. The separators stay.
  for (int pass = 0; pass < 3; ++pass) {
    if (pass > 0 && system.ToExactAnsi(chosen, ansi) && ansi.size() < kMaxAnsiPath) return ansi;
    size_t index = 0;
    for (size_t begin = 0; begin < chosen.size(); ++index) {
      size_t end = begin;
      while (end < chosen.size() && !IsSeparator(chosen[end])) ++end;
      const bool isName = end == chosen.size();
      bool wanted;
      if (pass == 0) {
        wanted = !system.ToExactAnsi(chosen.substr(begin, end - begin), ansi);
      } else {
        // A drive ("C:"), server or share has no short name to take.
        const bool isRoot = onServer ? index < 4 : index == 0 && end > begin && chosen[end - 1] == L':';
        wanted = end > begin && !isRoot && isName == (pass == 2);
      }
      if (wanted && !TakeShortName(chosen, begin, end, system) && pass == 0) return std::string();
      begin = end + 1;
    }
  }
  // Still too long, but exact.
  return system.ToExactAnsi(chosen, ansi) ? ansi : std::string();
}

}  // namespace vell
