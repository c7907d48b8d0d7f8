#include "sysutil/ansi_path.h"

#include <cstdint>
#include <vector>

namespace vell {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

struct TComponent {
  // Where it stands in the given path.
  size_t Begin, End;
  // What takes its place: itself, or its short name.
  std::wstring Text;
  std::string Ansi;
};

// Puts the short name of the path up to the end of `component` in its
// place, when the code page holds that name exactly in fewer than `limit`
// bytes.
bool Shorten(const std::wstring& path, TComponent& component, size_t limit, const TAnsiPathSystem& system) {
  std::wstring name = system.ShortPath(path.substr(0, component.End));
  name.erase(0, name.find_last_of(L"\\/") + 1);
  std::string ansi;
  if (name.empty() || !system.ToExactAnsi(name, ansi) || ansi.size() >= limit) return false;
  component.Text.swap(name);
  component.Ansi.swap(ansi);
  return true;
}

}  // namespace

std::string ExactAnsiPath(const std::wstring& path, const TAnsiPathSystem& system) {
  std::string whole;
  if (system.ToExactAnsi(path, whole) && whole.size() < kMaxAnsiPath) return whole;

  // The separators between the components stay as they are: a root
  // ("C:\", "\\server\share") has no short form but needs none in ASCII.
  std::vector<TComponent> components;
  size_t bytes = 0;
  for (size_t p = 0; p < path.size();) {
    if (IsSeparator(path[p])) {
      ++p;
      ++bytes;
      continue;
    }
    TComponent c{p, p, std::wstring(), std::string()};
    while (c.End < path.size() && !IsSeparator(path[c.End])) ++c.End;
    c.Text.assign(path, c.Begin, c.End - c.Begin);
    if (!system.ToExactAnsi(c.Text, c.Ansi) && !Shorten(path, c, SIZE_MAX, system)) return std::string();
    bytes += c.Ansi.size();
    p = c.End;
    components.push_back(std::move(c));
  }
  // Too long: every folder takes its short name, for the room that what is
  // made inside it needs as well, and the name only when that is not
  // enough. A drive ("C:") or server and share have none to take.
  const size_t root = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]) ? 2
                      : !components.empty() && components[0].Text.back() == L':' ? 1
                                                                                  : 0;
  const bool tooLong = bytes >= kMaxAnsiPath;
  for (size_t i = root; tooLong && i < components.size(); ++i) {
    if (i + 1 == components.size() && bytes < kMaxAnsiPath) break;
    TComponent& c = components[i];
    const size_t before = c.Ansi.size();
    if (Shorten(path, c, before, system)) bytes -= before - c.Ansi.size();
  }

  std::wstring chosen;
  size_t done = 0;
  for (const TComponent& c : components) {
    chosen.append(path, done, c.Begin - done).append(c.Text);
    done = c.End;
  }
  chosen.append(path, done, std::wstring::npos);
  // The pieces were exact one by one; the whole is checked as the system
  // will read it.
  if (!system.ToExactAnsi(chosen, whole)) return std::string();
  return whole;
}

}  // namespace vell
