/*
 * Reads registry string values for the language detection. OpenRegKey asks only for query rights
 * and fills `key` only on success. QueryRegStringWith calls the query function twice: once for the
 * value's type and size, then again into a buffer of that size. It starts over when the value grew
 * in between.
 */
#include "setupdata/registry_win32.h"

#include "base/exceptions.h"

namespace vell {

LONG OpenRegKey(HKEY rootKey, const char* subKey, TRegKey& key) {
  HKEY opened = nullptr;
  const LONG result = RegOpenKeyExA(rootKey, subKey, 0, KEY_QUERY_VALUE, &opened);
  if (result == ERROR_SUCCESS) key = TRegKey(opened);
  return result;
}

bool QueryRegString(HKEY key, const char* valueName, std::string& text) {
  return QueryRegStringWith(&RegQueryValueExA, key, valueName, text);
}

bool QueryRegStringWith(TRegQueryValueFunc queryValue, HKEY key, const char* valueName, std::string& text) {
  for (;;) {
    DWORD type = 0;
    DWORD size = 0;
    if (queryValue(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    if (size == 0) {
      text.clear();
      return true;
    }
    // The limit is checked before any allocation, so a huge reported size raises EOutOfMemory
    // rather than attempting the resize.
    if (size >= 0x70000000u) throw EOutOfMemory();
    std::string buffer;
    AllocatingOrOutOfMemory([&] { buffer.resize(size); });
    const LONG result = queryValue(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &size);
    // The value grew between the two queries: size it again.
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // The second call may report fewer bytes than were allocated. Trailing NULs are then cut, so
    // "en\0" with size 3 becomes "en".
    size_t length = size < buffer.size() ? size : buffer.size();
    while (length > 0 && buffer[length - 1] == '\0') --length;
    buffer.resize(length);
    text = std::move(buffer);
    return true;
  }
}

}  // namespace vell
