#pragma once
// What the box style hook (box_style_hook_win32.cpp) leaves on each message
// box of the thread it is placed on: the MB_ style the box was asked for,
// as a window property. Wine's MessageBox drops MB_RTLREADING and MB_RIGHT
// without a trace in the window's own styles, so only the request shows
// them.

#include <windows.h>

namespace vell::testing {

constexpr char kBoxStyleProperty[] = "VellBoxStyle";
// Set beside the style, so that a property of 0 means "not noted".
constexpr ULONG_PTR kBoxStyleNoted = 0x80000000;
// The hook procedure's exported name (a WH_CALLWNDPROC hook).
constexpr char kBoxStyleHookName[] = "BoxStyleHook";

}  // namespace vell::testing
