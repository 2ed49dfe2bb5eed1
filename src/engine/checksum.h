// The checksum that travels with a file between nodes: CRC-32 (the polynomial of zip and PNG),
// written as eight hexadecimal digits. It can be taken piece by piece, so that a file of any size
// is checked without holding it in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace engine {

// The CRC-32 of the bytes; given the CRC-32 of what came before them, that of the whole.
uint32_t Crc32(std::string_view bytes, uint32_t before = 0);
std::string ChecksumText(uint32_t crc);
std::string ChecksumText(std::string_view bytes);
// The checksum of a whole file, read piece by piece.
std::string FileChecksumText(platform::Os& os, std::string_view path);
// The checksum of the first `size` bytes of an open file, which must hold them.
std::string FileChecksumText(platform::Os& os, platform::File& file, int64_t size);

}  // namespace engine
