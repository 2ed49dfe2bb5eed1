/*
 * Moves surplus finished transfers out of the transfer record into a text log.
 * TrimTransfersWhenDue first compares the two stored counters and, only when their span is past
 * the limit, passes Trimmed to RewriteWhole as a callback. Trimmed groups the record's lines by
 * transfer number, picks the lowest finished numbers to leave, appends their log lines and returns
 * the new record text with both counters at its end. NextTransferNumber and FirstTransferNumber
 * read those counters back, so numbering and the next due check rest on them surviving each
 * rewrite.
 */
#include "engine/transfer_trim.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <vector>

#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/line_format.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "databank/whole_rewrite.h"
#include "transfers/transfer_list.h"

namespace engine {
namespace {

// What a log line tells of one transfer: the first value of each of its fields.
using Fields = std::map<std::string, std::string>;

// The transfer number of a record's key ("Transfer12 state" is 12's " state"); 0 for any other.
int32_t NumberOfKey(std::string_view key, std::string& field) {
  // Without a blank the whole key is tested and the field is "", where the url sits. Otherwise the
  // field keeps its leading blank and is upper-cased, so lookups must ask for " STATE", not
  // "state".
  size_t blank = key.find(' ');
  int32_t number = databank::NumberAfterPrefix(key.substr(0, blank), "Transfer");
  field = blank == std::string_view::npos ? "" : text::Upper(key.substr(blank));
  return number;
}

bool Unfinished(const Fields& fields) {
  // A transfer with no state counts as finished and may move out. The state's text is compared
  // case-sensitively, unlike the field's name.
  auto it = fields.find(" STATE");
  return it != fields.end() && (it->second == "requested" || it->second == "cancel requested");
}

std::string FieldOf(const Fields& fields, const char* field) {
  auto it = fields.find(field);
  return it == fields.end() ? std::string() : it->second;
}

// "Transfer 17 download orv://PC2/C:\Music\a.mp3 to C:\Downloads\a.mp3: done, 9450529 of
// 9450529 bytes".
std::string LogLine(int32_t number, const Fields& fields) {
  std::string action = FieldOf(fields, " ACTION");
  std::string url = FieldOf(fields, "");
  std::string what;
  if (action == "Copy") {
    what = "upload " + FieldOf(fields, " FROM") + " to " + url;
  } else if (action == "Delete") {
    what = "deletion of " + url;
  } else if (action == "Call_Directory") {
    what = "listing of " + url;
  } else {
    what = (FieldOf(fields, " UPLOAD").empty() ? "download " : "upload received from ") + url +
           " to " + FieldOf(fields, " TO");
  }
  std::string state = FieldOf(fields, " STATE");
  std::string line = "Transfer " + std::to_string(number) + " " + what + ": " +
                     (state.empty() ? "never started" : state);
  std::string size = FieldOf(fields, " SIZE");
  std::string bytes = FieldOf(fields, " BYTES");
  // With neither number this part is left out. A size of 900 alone gives ", 0 of 900 bytes"; 500
  // bytes without a size gives ", 500 bytes".
  if (!bytes.empty() || !size.empty()) {
    line += ", " + (bytes.empty() ? "0" : bytes) + (size.empty() ? "" : " of " + size) + " bytes";
  }
  return line + "\r\n";
}

// The views point into `bytes` and are valid only as long as it is. A last line without a line end
// still counts, and a closing line end adds no empty line.
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The record without the finished transfers beyond the newest kept ones, whose lines go into the
// log first; the record as it was when nothing moves out and its numbers are written down.
std::string Trimmed(Engine& engine, const std::string& log, std::string_view current) {
  std::vector<std::string_view> lines = Lines(current);
  std::map<int32_t, Fields> records;
  std::string field;
  int32_t recorded_next = 0;
  int32_t recorded_first = 0;
  for (std::string_view line : lines) {
    std::string_view key = databank::KeyOfLine(line);
    std::string_view value = databank::ValueOfLine(line);
    if (key.empty() || value.empty()) continue;
    if (int32_t number = NumberOfKey(key, field)) {
      // try_emplace keeps the first value when a field is repeated; the counters below likewise
      // keep their first nonzero value.
      records[number].try_emplace(field, value);
    } else if (text::EqualsIgnoreCase(key, transfers::kNextTransferKey) && !recorded_next) {
      recorded_next = text::LeadingNumber(value);
    } else if (text::EqualsIgnoreCase(key, transfers::kFirstTransferKey) && !recorded_first) {
      recorded_first = text::LeadingNumber(value);
    }
  }
  std::vector<int32_t> finished;
  for (const auto& [number, fields] : records) {
    if (!Unfinished(fields)) finished.push_back(number);
  }
  // Moved out by the slack at once: an old unfinished transfer keeps the trim due at every new
  // one, which then reads the record but rewrites it only once in so many.
  size_t leaving = finished.size() > static_cast<size_t>(kKeptFinishedTransfers + kTrimSlack)
                       ? finished.size() - kKeptFinishedTransfers
                       : 0;
  // The map runs in ascending order, so the lowest numbers leave and `moving` comes out sorted, as
  // the binary searches below require. With 551 finished transfers 51 leave and 500 stay; with 550
  // none leave.
  std::vector<int32_t> moving(finished.begin(), finished.begin() + static_cast<long>(leaving));
  // Taking the larger value keeps the numbers of transfers that have already moved out from being
  // given again.
  int32_t next = std::max(recorded_next, records.empty() ? 1 : records.rbegin()->first + 1);
  // This stands when no transfer stays behind. With 1 to 551 all finished, first becomes 52 and
  // next 552; were 1 unfinished, nothing would move and first would stay 1.
  int32_t first = next;
  for (const auto& [number, fields] : records) {
    if (!std::binary_search(moving.begin(), moving.end(), number)) {
      first = number;
      break;
    }
  }
  // Missing or outdated counters are reason enough for a rewrite, even when no transfer moves.
  if (moving.empty() && next == recorded_next && first == recorded_first) {
    return std::string(current);
  }
  if (!moving.empty()) {
    std::string moved;
    for (int32_t number : moving) moved += LogLine(number, records[number]);
    platform::File file = engine.pc.os.OpenAppend(log);
    engine.pc.os.Append(file, moved);
    engine.pc.os.Close(file);
    LogEngine(engine, "Moved " + std::to_string(moving.size()) +
                          " finished transfers from the record to [" + log + "]");
  }
  std::string kept;
  kept.reserve(current.size());
  for (std::string_view line : lines) {
    std::string_view key = databank::KeyOfLine(line);
    int32_t number = key.empty() ? 0 : NumberOfKey(key, field);
    if (number && std::binary_search(moving.begin(), moving.end(), number)) continue;
    // The old counter lines are dropped because both are written once, with their new values, at
    // the end.
    if (text::EqualsIgnoreCase(key, transfers::kNextTransferKey) ||
        text::EqualsIgnoreCase(key, transfers::kFirstTransferKey)) {
      continue;
    }
    kept.append(line).append("\r\n");
  }
  return kept + transfers::kNextTransferKey + "=" + std::to_string(next) + "\r\n" +
         transfers::kFirstTransferKey + "=" + std::to_string(first) + "\r\n";
}

int32_t RecordedNumber(Engine& engine, const char* key) {
  return text::LeadingNumber(
      databank::Query(engine.pc.db, transfers::TransfersDatabank(engine.pc), key));
}

}  // namespace

int32_t NextTransferNumber(Engine& engine) {
  if (int32_t next = RecordedNumber(engine, transfers::kNextTransferKey); next > 0) return next;
  return databank::NextSerial(engine.pc.db, transfers::TransfersDatabank(engine.pc), "Transfer");
}

int32_t FirstTransferNumber(Engine& engine) {
  // A counter below 1 is read as 1, so the span then runs from the first possible number.
  return std::max(RecordedNumber(engine, transfers::kFirstTransferKey), 1);
}

void TrimTransfersWhenDue(Engine& engine) {
  // With first at 1 the trim falls due when next reaches 552, a span of 551. Unfinished transfers
  // count in the span too, so Trimmed may still find nothing to move.
  if (NextTransferNumber(engine) - FirstTransferNumber(engine) <=
      kKeptFinishedTransfers + kTrimSlack) {
    return;
  }
  std::string name = transfers::TransfersDatabank(engine.pc);
  std::string log = TransferLogPath(databank::ResolvePath(engine.pc.db, name));
  try {
    // What moves is chosen inside the callback, from the text it is handed, not from the counters
    // read above.
    databank::RewriteWhole(engine.pc.db, name,
                           [&](std::string_view current) { return Trimmed(engine, log, current); });
  } catch (const std::system_error& e) {
    // The record stays whole, only longer; the next transfer tries again.
    LogEngine(engine, std::string("Trimming the transfer record: ") + e.what());
  }
}

std::string TransferLogPath(const std::string& path) {
  // Searching for a dot or a backslash keeps a dot in a folder's name from passing for the
  // extension: "C:\a.dat\Transfers" becomes "C:\a.dat\Transfers.log".
  size_t dot = path.find_last_of(".\\");
  bool dat = dot != std::string::npos && path[dot] == '.' &&
             text::EqualsIgnoreCase(std::string_view(path).substr(dot), ".dat");
  return (dat ? path.substr(0, dot) : path) + ".log";
}

}  // namespace engine
