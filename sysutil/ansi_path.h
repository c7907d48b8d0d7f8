#pragma once
// How a program of the ANSI code page names a path that the system gives in
// UTF-16 (its own file, TMP, TEMP, USERPROFILE): by bytes that the system
// turns back into exactly that path, or not at all. A stand-in character
// ('?', or the best-fit 'a' for U+0101) would name another file or none.

#include <cstddef>
#include <string>

namespace vell {

// MAX_PATH: what the ANSI functions and the engine's buffers hold.
constexpr size_t kMaxAnsiPath = 260;

// Paths here are UTF-16 code units, one per wchar_t: the system's own
// string type on Windows (wider elsewhere, where only tests use it).

// What the choice asks of the system.
class TAnsiPathSystem {
 public:
  virtual ~TAnsiPathSystem() = default;
  // `text` in the ANSI code page, when those bytes convert back to exactly
  // `text`; false when they do not.
  virtual bool ToExactAnsi(const std::wstring& text, std::string& ansi) const = 0;
  // The short (8.3) form of the existing `path`. A volume without short
  // names gives the long one; empty when the system cannot tell.
  virtual std::wstring ShortPath(const std::wstring& path) const = 0;
};

// `path` in the ANSI code page where that holds it exactly, with the short
// name of each component that it does not hold, so that the other
// components, the file name above all, keep their names. A form of
// kMaxAnsiPath bytes or more takes the short names of all its folders,
// for the room that what is made inside them needs too, and of its name
// when that is not enough; what stays too long is still exact, and left
// for the system to refuse. Empty when a component has no exact form at
// all: no ANSI name then opens that path.
std::string ExactAnsiPath(const std::wstring& path, const TAnsiPathSystem& system);

}  // namespace vell
