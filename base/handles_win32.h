#pragma once
// Owners of Win32 handles. Each gives its handle to the call that releases
// it when the owner ends, moves but never copies, and takes null and
// INVALID_HANDLE_VALUE for no handle.

#include <windows.h>

#include <utility>

namespace vell {

template <class THandleValue, class TResult>
class TWin32Owner {
 public:
  using TReleaseFunc = TResult(WINAPI*)(THandleValue);

  TWin32Owner(TWin32Owner&& other) noexcept
      : Value(std::exchange(other.Value, nullptr)), ReleaseFunc(other.ReleaseFunc) {}
  TWin32Owner& operator=(TWin32Owner&& other) noexcept {
    if (this != &other) {
      Close();
      Value = std::exchange(other.Value, nullptr);
      ReleaseFunc = other.ReleaseFunc;
    }
    return *this;
  }
  ~TWin32Owner() { Close(); }

  THandleValue get() const { return Value; }
  explicit operator bool() const {
    return Value != nullptr && Value != static_cast<THandleValue>(INVALID_HANDLE_VALUE);
  }
  // Releases the handle now; the owner then holds none. The release
  // call's result is not looked at.
  void Close() {
    if (*this) ReleaseFunc(std::exchange(Value, nullptr));
  }

 protected:
  TWin32Owner(THandleValue value, TReleaseFunc release) : Value(value), ReleaseFunc(release) {}

 private:
  THandleValue Value;
  TReleaseFunc ReleaseFunc;
};

// A kernel object: a file, a process, a thread, a token. `close` stands in
// for CloseHandle where a test replaces the system's calls.
class THandle : public TWin32Owner<HANDLE, BOOL> {
 public:
  explicit THandle(HANDLE handle = nullptr, TReleaseFunc close = &CloseHandle) : TWin32Owner(handle, close) {}
};

// An open registry key.
class TRegKey : public TWin32Owner<HKEY, LONG> {
 public:
  explicit TRegKey(HKEY key = nullptr) : TWin32Owner(key, &RegCloseKey) {}
};

// A window, destroyed when its owner ends. Only the thread that made it may
// destroy it, so the owner stays on that thread.
class TWindow : public TWin32Owner<HWND, BOOL> {
 public:
  explicit TWindow(HWND window = nullptr) : TWin32Owner(window, &DestroyWindow) {}
};

}  // namespace vell
