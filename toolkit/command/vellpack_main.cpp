#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "toolkit/command/vellpack_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vell::RunVellpack(args, std::cout, std::cerr, vell::InstalledShareDir(), isatty(STDERR_FILENO) == 1);
}
