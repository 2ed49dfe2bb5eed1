// Reads a file line by line without holding more of it than the current line needs. A line ends
// at CR LF, at a lone LF or at a lone CR; a last line without a line end is a line too, and a
// file that ends with a line end has no empty line after it. Each line comes with the byte
// offset at which it starts, because in-place overwrites address bytes of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// Databanks end lines at CR LF, a lone LF or a lone CR; queue files only at CR LF or a lone CR,
// so that a lone LF inside a message stays part of its line.
enum class LineEnds { kCrOrLf, kCrOnly };

struct Line {
  std::string_view text;  // without its line end; valid until the next call of Next
  int64_t start = 0;      // byte offset of the first byte of the line
};

class LineReader {
 public:
  LineReader(Os& os, File& file, LineEnds ends = LineEnds::kCrOrLf);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  bool Next(Line& line);
  // After the last line: whether the file ended with a line end (an empty file does too).
  bool EndedWithLineEnd() const { return !unterminated_end_; }
  // After the last line: looks again whether the file has grown (another program appended to
  // it); if so, Next gives the new lines.
  bool ReadAgain();

 private:
  void ReadMore();

  Os& os_;
  File& file_;
  LineEnds ends_;
  std::string buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  int64_t buffer_offset_ = 0;  // file offset of buffer_[0]
  bool at_eof_ = false;
  bool unterminated_end_ = false;
};

// The position of the first CR or LF in [begin, end), or end.
const char* FindLineEnd(const char* begin, const char* end);
// The position of the first CR in [begin, end), or end.
const char* FindCr(const char* begin, const char* end);

}  // namespace platform
