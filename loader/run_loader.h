#pragma once

namespace vell {

// The loader's whole life, from start-up to ExitProcess; never returns.
[[noreturn]] void RunLoader();

}  // namespace vell
