/*
 * Reads the offset table from a module's raw-data resource and raises the data-corrupt error when
 * the resource is missing, has the wrong size or cannot be locked.
 */
#include <windows.h>

#include "container/offset_table.h"

namespace vell {

const TLoaderOffsetTable* LoadOffsetTableFrom(void* module) {
  const auto instance = static_cast<HMODULE>(module);
  HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(kOffsetTableResourceId),
                                 MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (resource == nullptr || SizeofResource(instance, resource) != kOffsetTableSize)
    RaiseDataCorrupt();
  HGLOBAL loaded = LoadResource(instance, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) RaiseDataCorrupt();
  return static_cast<const TLoaderOffsetTable*>(bytes);
}

// A null module handle makes FindResourceA search the file that started the process.
const TLoaderOffsetTable* LoadOffsetTable() { return LoadOffsetTableFrom(nullptr); }

}  // namespace vell
