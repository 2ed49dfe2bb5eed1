/*
 * Computes a CRC-32 that can be carried on from piece to piece, and writes it as text. Both file
 * forms read into one buffer of kReadPiece bytes and pass the running value back into Crc32. The
 * one taking a path reads to the end of the file, the other reads by offset up to a given size.
 */
#include "engine/checksum.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace engine {
namespace {

constexpr size_t kReadPiece = 256 * 1024;

}  // namespace

uint32_t Crc32(std::string_view bytes, uint32_t before) {
  uLong crc = before;
  // zlib takes a length of at most 4 GiB at a time.
  for (size_t done = 0; done < bytes.size();) {
    uInt piece = static_cast<uInt>(std::min<size_t>(bytes.size() - done, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), piece);
    done += piece;
  }
  return static_cast<uint32_t>(crc);
}

std::string ChecksumText(uint32_t crc) {
  // Short values are padded with zeros: 0x1A2B gives "00001A2B".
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

std::string FileChecksumText(platform::Os& os, platform::File& file, int64_t size) {
  std::string buffer(kReadPiece, '\0');
  uint32_t crc = 0;
  for (int64_t done = 0; done < size;) {
    // The last piece is cut to what remains: 600 KiB is read as 256, 256 and 88.
    size_t want = static_cast<size_t>(std::min<int64_t>(size - done, kReadPiece));
    size_t got = os.ReadAt(file, done, buffer.data(), want);
    // The file ended before `size`; without the throw, done would stand still and the loop never
    // end.
    if (got == 0) {
      throw platform::FileError(EIO, "read all of", file.path(), file.host_path());
    }
    crc = Crc32(std::string_view(buffer.data(), got), crc);
    done += static_cast<int64_t>(got);
  }
  return ChecksumText(crc);
}

}  // namespace engine
