/*
 * Parses databank files into copies whose text never changes and keeps those used last. CopyOf
 * asks KeptCopy first; on a miss it reads and parses the whole file, and hands the result to Keep
 * if the file has been quiet long enough. ForEachLine goes through CopyOf and turns to a line
 * reader when no copy comes back. The list, the path index and the byte total in db.Copies
 * describe the same entries, so Keep and Evict change them together.
 */
#include "databank/file_copies.h"

#include <algorithm>

#include "base/text.h"
#include "databank/line_format.h"
#include "databank/store.h"
#include "platform/line_reader.h"

namespace databank {
namespace {

bool SameState(const platform::FileInfo& a, const platform::FileInfo& b) {
  return a.size == b.size && a.modified_ns == b.modified_ns && a.changed_ns == b.changed_ns &&
         a.inode == b.inode && a.is_folder == b.is_folder;
}

std::string ReadWhole(Store& db, platform::File& file, int64_t size_hint) {
  // The extra byte leaves room for the read that returns 0: a file of 100 bytes fits in 101
  // without a resize. It also keeps an empty file's buffer above zero, which doubling could not
  // enlarge.
  std::string bytes(static_cast<size_t>(size_hint) + 1, '\0');
  size_t filled = 0;
  // Read to the end, not to the size looked at: the file may have grown since.
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    size_t n = db.os.Read(file, bytes.data() + filled, bytes.size() - filled);
    if (n == 0) break;
    filled += n;
  }
  bytes.resize(filled);
  return bytes;
}

void Evict(FileCopies& copies, std::list<FileCopies::Kept>::iterator it) {
  copies.bytes -= it->footprint;
  // The path is read from the list node, so the node goes last. Callers still holding the copy
  // keep it alive through their own pointer.
  copies.by_path.erase(it->path);
  copies.kept.erase(it);
}

// Keeps the copy as the most recently used one, and drops the least recently used ones beyond
// the limits.
void Keep(FileCopies& copies, const std::string& path, const platform::FileInfo& info,
          std::shared_ptr<const FileCopy> copy) {
  size_t footprint = copy->Footprint();
  if (footprint > copies.max_bytes || copies.max_files == 0) return;
  // The copy of an earlier state has to go first: emplace would leave an existing path pointing at
  // the old node.
  if (auto found = copies.by_path.find(path); found != copies.by_path.end()) {
    Evict(copies, found->second);
  }
  copies.kept.push_front({path, info, std::move(copy), footprint});
  copies.by_path.emplace(path, copies.kept.begin());
  copies.bytes += footprint;
  // The new entry at the front survives this loop, since it fits the budget alone and max_files is
  // at least 1 here.
  while (copies.kept.size() > copies.max_files || copies.bytes > copies.max_bytes) {
    Evict(copies, std::prev(copies.kept.end()));
  }
}

}  // namespace

size_t FileCopy::KeyHash::operator()(std::string_view key) const {
  size_t hash = 14695981039346656037ULL;  // FNV-1a, on the upper-cased bytes
  for (char c : key) {
    // Keys that KeyEquals calls equal must hash alike, so "Name" and "NAME" are both hashed as
    // "NAME".
    hash ^= static_cast<unsigned char>(text::UpperChar(c));
    hash *= 1099511628211ULL;
  }
  return hash;
}

bool FileCopy::KeyEquals::operator()(std::string_view a, std::string_view b) const {
  return text::EqualsIgnoreCase(a, b);
}

FileCopy::FileCopy(std::string bytes) : bytes_(std::move(bytes)) {
  const char* base = bytes_.data();
  const char* end = base + bytes_.size();
  for (const char* p = base; p < end;) {
    const char* hit = platform::FindLineEnd(p, end);
    Line line{static_cast<size_t>(p - base), static_cast<size_t>(hit - p)};
    std::string_view text = Text(line);
    if (text.find('=') != std::string_view::npos) {
      // try_emplace keeps the first line of a repeated key. The stored index is that of the line
      // pushed just below, and the key is a view into bytes_, which must therefore never change or
      // move.
      first_entry_.try_emplace(KeyOfLine(text), lines_.size());
    }
    lines_.push_back(line);
    if (hit == end) {
      ended_with_line_end_ = false;
      break;
    }
    // CR LF counts as one line end: in "a=1\r\nb=2" the first line starts at 0 and the second at
    // 5. The bound check covers a CR that is the file's last byte.
    p = hit + (hit[0] == '\r' && hit + 1 < end && hit[1] == '\n' ? 2 : 1);
  }
}

const FileCopy::Line* FileCopy::FirstEntry(std::string_view key) const {
  std::string_view trimmed = text::Trim(key);
  // A key ends at the first "=" of its line, so one holding "=" is in no line.
  if (trimmed.find('=') != std::string_view::npos) return nullptr;
  auto found = first_entry_.find(trimmed);
  return found == first_entry_.end() ? nullptr : &lines_[found->second];
}

int32_t FileCopy::FirstGap(std::string_view prefix) const {
  constexpr size_t kRememberedPrefixes = 16;
  std::string upper = text::Upper(prefix);
  if (auto found = gaps_.find(upper); found != gaps_.end()) return found->second;
  // Numbers beyond the count of keys cannot all be present before the gap.
  enum : uint8_t { kAbsent, kValue, kEmpty };
  // With 3 keys the slots run from 0 to 4. Three keys can fill at most three of the slots 1 to 4,
  // so the search below stops inside the array.
  std::vector<uint8_t> seen(first_entry_.size() + 2, kAbsent);
  for (const auto& [key, index] : first_entry_) {
    int32_t n = NumberAfterPrefix(key, upper);
    if (n > 0 && static_cast<size_t>(n) < seen.size()) {
      seen[n] = ValueOfLine(Text(lines_[index])).empty() ? kEmpty : kValue;
    }
  }
  int32_t gap = 1;
  while (seen[gap] == kValue) ++gap;
  if (gaps_.size() >= kRememberedPrefixes) gaps_.clear();
  gaps_.emplace(std::move(upper), gap);
  return gap;
}

size_t FileCopy::Footprint() const {
  constexpr size_t kPerKey = sizeof(std::string_view) + sizeof(size_t) + 2 * sizeof(void*);
  return sizeof(*this) + bytes_.capacity() + lines_.capacity() * sizeof(Line) +
         first_entry_.size() * kPerKey + first_entry_.bucket_count() * sizeof(void*);
}

std::shared_ptr<const FileCopy> KeptCopy(Store& db, const std::string& path,
                                         const platform::FileInfo& info) {
  FileCopies& copies = db.Copies;
  auto found = copies.by_path.find(path);
  if (found == copies.by_path.end()) return nullptr;
  auto it = found->second;
  if (!SameState(it->info, info)) return nullptr;
  // Moving the node by splice leaves the iterator in by_path valid.
  copies.kept.splice(copies.kept.begin(), copies.kept, it);
  return it->copy;
}

CopyRead CopyOf(Store& db, const std::string& path, const platform::FileInfo& info) {
  if (std::shared_ptr<const FileCopy> kept = KeptCopy(db, path, info)) {
    return {std::move(kept), db.os.NextChannel()};
  }
  if (info.size < 0 || static_cast<uint64_t>(info.size) > db.Copies.max_bytes) return {};
  // Taken before the read: any change after it gets a later time on the file than one more than
  // settle_ns older, so the copy of such a file is voided by the next change, whenever it comes.
  int64_t now = db.os.WallNanoseconds();
  CopyRead read;
  {
    platform::File file = db.os.OpenRead(path);
    read.channel = file.channel();
    read.copy = std::make_shared<const FileCopy>(ReadWhole(db, file, info.size));
    db.os.Close(file);
  }
  // The later of the two times counts. With settle_ns at 10 ms, a file changed 4 ms before the
  // read is returned but not kept; one changed 25 ms before is offered to Keep.
  if (now - std::max(info.changed_ns, info.modified_ns) > db.Copies.settle_ns) {
    Keep(db.Copies, path, info, read.copy);
  }
  return read;
}

int ForEachLine(Store& db, const std::string& path, const platform::FileInfo& info,
                const std::function<void(std::string_view)>& visit) {
  CopyRead read = CopyOf(db, path, info);
  if (read.copy) {
    // The views lie in the copy, which `read` holds for the whole loop even if it is evicted
    // meanwhile; `visit` must not store them beyond its call.
    for (const FileCopy::Line& line : read.copy->lines()) visit(read.copy->Text(line));
    return read.channel;
  }
  platform::File file = db.os.OpenRead(path);
  platform::LineReader reader(db.os, file);
  for (platform::Line line; reader.Next(line);) visit(line.text);
  return file.channel();
}

}  // namespace databank
