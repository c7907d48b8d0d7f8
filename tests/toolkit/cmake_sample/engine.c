/* The sample's setup engine: it installs nothing and says so in its exit
   code, which the loader passes on. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  return 7;
}
