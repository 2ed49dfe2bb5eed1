/*
 * Keeps a window of the file in one borrowed buffer: the bytes from pos_ to end_ are read but not
 * yet given out. Next searches that window for a line end and calls ReadMore when it needs more
 * bytes, which moves the window to the front of the buffer and may reallocate it. The destructor
 * hands the buffer back to the Os for another reader.
 */
#include "platform/line_reader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {
constexpr size_t kChunk = 64 * 1024;
}

const char* FindLineEnd(const char* begin, const char* end) {
  const char* p = begin;
#if defined(__SSE2__)
  // Databank reads scan every line of a file, so line ends are found sixteen bytes at a time.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Bit i of the mask stands for byte i, so the lowest set bit is the first line end: a block
    // starting "ab\r\n" sets bits 2 and 3, and the trailing zeros count 2.
    int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\r' || *p == '\n') return p;
  }
  return end;
}

const char* FindCr(const char* begin, const char* end) {
  const void* cr = std::memchr(begin, '\r', static_cast<size_t>(end - begin));
  return cr ? static_cast<const char*>(cr) : end;
}

LineReader::LineReader(Os& os, File& file, LineEnds ends)
    : os_(os), file_(file), ends_(ends), buffer_(os.BorrowBuffer()) {}

bool LineReader::ReadAgain() {
  at_eof_ = false;
  unterminated_end_ = false;
  size_t before = end_ - pos_;
  ReadMore();
  return end_ - pos_ > before;
}

LineReader::~LineReader() { os_.ReturnBuffer(std::move(buffer_)); }

void LineReader::ReadMore() {
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    buffer_offset_ += static_cast<int64_t>(pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  // At least kChunk bytes are free for the read, so a result of 0 means the end of the file and
  // not a full buffer.
  if (buffer_.size() - end_ < kChunk) buffer_.resize(std::max(buffer_.size() * 2, end_ + kChunk));
  size_t n = os_.Read(file_, buffer_.data() + end_, buffer_.size() - end_);
  if (n == 0) at_eof_ = true;
  end_ += n;
}

bool LineReader::Next(Line& line) {
  size_t searched = pos_;
  for (;;) {
    const char* base = buffer_.data();
    const char* hit = ends_ == LineEnds::kCrOrLf ? FindLineEnd(base + searched, base + end_)
                                                 : FindCr(base + searched, base + end_);
    size_t at = static_cast<size_t>(hit - base);
    // A CR as the last byte read may be the first half of CR LF: look further before deciding.
    bool cr_at_edge = at < end_ && base[at] == '\r' && at + 1 == end_;
    if ((at == end_ || cr_at_edge) && !at_eof_) {
      // ReadMore shifts pos_ to 0, so the progress is kept relative to pos_ and added back after;
      // bytes already searched are not searched again.
      searched = at - pos_;
      ReadMore();
      searched += pos_;
      continue;
    }
    if (at == end_) {
      if (pos_ == end_) return false;
      line.text = std::string_view(base + pos_, end_ - pos_);
      line.start = buffer_offset_ + static_cast<int64_t>(pos_);
      pos_ = end_;
      unterminated_end_ = true;
      return true;
    }
    size_t terminator = (base[at] == '\r' && at + 1 < end_ && base[at + 1] == '\n') ? 2 : 1;
    line.text = std::string_view(base + pos_, at - pos_);
    line.start = buffer_offset_ + static_cast<int64_t>(pos_);
    pos_ = at + terminator;
    return true;
  }
}

}  // namespace platform
