/*
 * Hands the process entry point to RunLoader, which never returns.
 */
#include <windows.h>

#include "loader/run_loader.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { vell::RunLoader(); }
