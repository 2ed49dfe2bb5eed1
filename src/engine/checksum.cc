#include "engine/checksum.h"

#include <array>
#include <cstdio>

namespace engine {
namespace {

constexpr size_t kReadPiece = 256 * 1024;

}  // namespace

uint32_t Crc32(std::string_view bytes, uint32_t before) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = before ^ 0xFFFFFFFFu;
  for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string ChecksumText(uint32_t crc) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", crc);
  return buffer;
}

std::string ChecksumText(std::string_view bytes) { return ChecksumText(Crc32(bytes)); }

std::string FileChecksumText(platform::Os& os, std::string_view path) {
  platform::File file = os.OpenRead(path);
  std::string buffer(kReadPiece, '\0');
  uint32_t crc = 0;
  while (size_t got = os.Read(file, buffer.data(), buffer.size())) {
    crc = Crc32(std::string_view(buffer.data(), got), crc);
  }
  return ChecksumText(crc);
}

}  // namespace engine
