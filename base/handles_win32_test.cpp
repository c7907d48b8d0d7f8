/*
 * Checks the Win32 owners against real system objects. Events test THandle's moves, assignment and
 * release. A recording close function stands in for CloseHandle to show which values count as no
 * handle. A registry key and a window show that TRegKey and TWindow release through their own
 * calls.
 */
#include "base/handles_win32.h"

#include <gtest/gtest.h>

#include <vector>

namespace vell {
namespace {

// GetHandleInformation succeeds only for a handle that is still open in this process.
bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
}

// Any kernel object will do. This one is an unnamed, manual-reset, unsignaled event.
HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

TEST(THandle, ClosesWhatItHoldsOnceAndMovesIt) {
  const HANDLE first = NewEvent(), second = NewEvent();
  {
    THandle owner(first);
    ASSERT_TRUE(owner);
    THandle moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(moved.get(), first);
    EXPECT_TRUE(IsOpen(first)) << "a move closes nothing";

    THandle other(second);
    other = std::move(moved);
    EXPECT_FALSE(IsOpen(second)) << "the handle replaced by an assignment is closed";
    EXPECT_TRUE(IsOpen(first));
    other.Close();
    EXPECT_FALSE(other);
    EXPECT_FALSE(IsOpen(first));
  }
  const HANDLE third = NewEvent();
  { const THandle owner(third); }
  EXPECT_FALSE(IsOpen(third));
}

// The values NoteClose was given, in order of release.
std::vector<HANDLE> Closed;
// Stands in for CloseHandle: it records the value and closes nothing, so a made-up handle can be
// held without harm.
BOOL WINAPI NoteClose(HANDLE handle) {
  Closed.push_back(handle);
  return TRUE;
}

TEST(THandle, NoHandleIsNeverClosedAndTheCloseCallMayBeReplaced) {
  Closed.clear();
  // Never a real handle here; it reaches NoteClose only.
  const HANDLE fake = reinterpret_cast<HANDLE>(0x4321);
  { const THandle none(nullptr, &NoteClose), invalid(INVALID_HANDLE_VALUE, &NoteClose), held(fake, &NoteClose); }
  EXPECT_EQ(Closed, std::vector<HANDLE>{fake});

  // CreateFileA returns INVALID_HANDLE_VALUE when it fails, and the owner counts that as no
  // handle, so the destructor calls nothing.
  const THandle failedOpen(CreateFileA("Z:\\no such dir\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(failedOpen);
}

TEST(TRegKey, ClosesTheKey) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_QUERY_VALUE, &opened), ERROR_SUCCESS);
  { const TRegKey key(opened); }
  // Once the owner has closed the key, a query on it reports ERROR_INVALID_HANDLE.
  EXPECT_EQ(RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
}

TEST(TWindow, DestroysTheWindow) {
  // Made on this thread, so the owner below may destroy it here.
  HWND made = CreateWindowExA(0, "STATIC", "owned", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  { const TWindow window(made); }
  EXPECT_FALSE(IsWindow(made));
}

}  // namespace
}  // namespace vell
