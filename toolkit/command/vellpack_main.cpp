/*
 * Sets up the standard streams, gathers the arguments and runs the vellpack program with the
 * installed share directory and whether standard error is a terminal.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "toolkit/command/program.h"
#include "toolkit/command/vellpack_cli.h"

int main(int argc, char** argv) {
  vell::PrepareStandardStreams();
  std::vector<std::string> args;
  try {
    args = vell::ProgramArguments(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "vellpack: " << e.what() << "\n";
    return vell::kExitUsage;
  }
  return vell::RunVellpackProgram(args, vell::InstalledShareDir(), vell::StandardErrorIsTerminal());
}
