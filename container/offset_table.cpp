/*
 * Defines the table's magic and the setup signature, raises the loader's corruption error, and
 * validates a container against its offset table, throwing that error at the first of the version,
 * table CRC, file size or signature checks that fails.
 */
#include "container/offset_table.h"

#include <cstring>

#include "base/loader_messages.h"
#include "container/crc32.h"

namespace vell {

const uint8_t kOffsetTableMagic[12] = {0x72, 0x44, 0x6c, 0x50, 0x74, 0x53,
                                       0xcd, 0xe6, 0xd7, 0x7b, 0x0b, 0x2a};

const uint8_t kSetupDataSignature[kSetupDataSignatureSize] = {
    'V', 'e', 'l', 'l', ' ', 'S', 'e', 't', 'u', 'p', ' ', 'S', 'e', 't', 'u',
    'p', ' ', 'D', 'a', 't', 'a', ' ', '(', '5', '.', '4', '.', '2', ')'};

void RaiseDataCorrupt() {
  if (LoaderMessages[MsgDataCorrupt].empty()) throw Exception(kBuiltInCorruptText);
  throw Exception(LoaderMessageText(MsgDataCorrupt), toLanguage);
}

void CheckContainer(TCustomFile& sourceFile, const TLoaderOffsetTable& table) {
  // The version comes first: a table of another version may lay out its
  // CRC differently.
  if (table.FormatVersion != kOffsetTableVersion) RaiseDataCorrupt();
  // The CRC is taken over the 40 bytes before TableCRC32, so the stored value is left out of its
  // own sum.
  if (Crc32Of(&table, offsetof(TLoaderOffsetTable, TableCRC32)) != table.TableCRC32)
    RaiseDataCorrupt();

  const uint64_t size = sourceFile.QuerySize();
  // Only a size that fits in 32 bits is compared: a file of 4 GiB or more passes this check, and a
  // file longer than ContainerSize is accepted.
  if ((size >> 32) == 0 && uint32_t(size) < table.ContainerSize) RaiseDataCorrupt();

  uint8_t signature[kSetupDataSignatureSize];
  sourceFile.SeekTo32(table.HeaderOffset);
  sourceFile.ReadExact(signature, sizeof signature);
  if (std::memcmp(signature, kSetupDataSignature, sizeof signature) != 0) RaiseDataCorrupt();
}

}  // namespace vell
