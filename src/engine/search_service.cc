#include "engine/search_service.h"

#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "base/text.h"
#include "databank/entries.h"
#include "databank/entry_batch.h"
#include "databank/line_format.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "databank/swap.h"
#include "messaging/answered_request.h"
#include "platform/line_reader.h"

namespace engine {
namespace {

const char* const kSearchable[] = {"Nimbo file data", "STATUS", "System information"};

// An answer carries at most the rows of a searcher's result table, and stays well within the
// smallest largest message that orv cluster-config lets a cluster's servers take (64 KiB).
constexpr size_t kMostHitsAnswered = 101;
constexpr size_t kLargestAnswerBytes = 48 * 1024;

std::vector<std::string> LinesOf(Engine& engine, const std::string& path) {
  std::vector<std::string> lines;
  if (path.empty()) return lines;
  // Not in the middle of another program's rewrite of it.
  platform::FolderLock turn =
      databank::TakeTurn(engine.pc.db, path, path, platform::LockKind::kShared);
  if (!engine.pc.os.IsFile(path)) return lines;
  platform::File file = engine.pc.os.OpenRead(path);
  platform::LineReader reader(engine.pc.os, file);
  for (platform::Line line; reader.Next(line);) lines.emplace_back(line.text);
  return lines;
}

// A key of the local collection: one of its four series ("FileName", "Describtion", "Size",
// "Modified", in any letter case) and the entry number in digits, nothing else; of a long number
// the first nine digits count. The key comes from a file, so it is read in one pass, never by a
// matcher whose depth grows with it.
struct EntryKey {
  std::string_view series;
  int number = 0;
};

std::optional<EntryKey> ReadEntryKey(std::string_view key) {
  for (std::string_view series : {"FileName", "Describtion", "Size", "Modified"}) {
    if (key.size() <= series.size() ||
        !text::EqualsIgnoreCase(key.substr(0, series.size()), series)) {
      continue;
    }
    std::string_view digits = key.substr(series.size());
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return EntryKey{key.substr(0, series.size()), std::stoi(std::string(digits.substr(0, 9)))};
  }
  return std::nullopt;
}

bool Matches(std::string_view line, const std::string& text) {
  return text.empty() || text::ContainsIgnoreCase(line, text);
}

// The post that answers a search: completion "NO", the request it answers, the hits, the
// response, completion "YES". Of many hits it carries only as many as a searcher's table files,
// within what every cluster's servers carry in one message, and says how many there were in all.
std::string PostFor(const std::string& node, const std::string& databank,
                    const std::string& request, const std::vector<std::string>& hits) {
  std::string answer = node + "'s " + databank + " search ";
  std::string post = databank + " searching completed=NO\n";
  post += answer + "request=" + messaging::AnsweredRequest(request) + "\n";
  std::string tail = answer + "response=YES\n" + databank + " searching completed=YES\n";
  std::string in_all = answer + messaging::kResultsInAll + "=" + std::to_string(hits.size()) + "\n";
  size_t sent = 0;
  for (; sent < hits.size() && sent < kMostHitsAnswered; ++sent) {
    std::string line = answer + "result" + std::to_string(sent + 1) + "=" + hits[sent] + "\n";
    if (post.size() + line.size() + in_all.size() + tail.size() > kLargestAnswerBytes) break;
    post += line;
  }
  if (sent < hits.size()) post += in_all;
  return post + tail;
}

// The keys a node's post may write: the entries of its own answers and the completions. Made
// once a post, since a post may hold many lines.
class OwnKeys {
 public:
  explicit OwnKeys(const std::string& from) {
    for (const char* name : kSearchable) {
      std::string answer = text::Upper(from + "'s " + name + " search ");
      answers_.push_back({answer + "REQUEST", answer + "RESPONSE", answer + "RESULT",
                          text::Upper(name) + " SEARCHING COMPLETED"});
    }
  }
  bool Holds(std::string_view key) const {
    for (const Answer& a : answers_) {
      if (text::EqualsIgnoreCase(key, a.request) || text::EqualsIgnoreCase(key, a.response) ||
          text::EqualsIgnoreCase(key, a.completed) ||
          (key.size() >= a.hits.size() &&
           text::EqualsIgnoreCase(key.substr(0, a.hits.size()), a.hits))) {
        return true;
      }
    }
    return false;
  }
  // When the key is the request an answer begins with, the prefix of that answer's hits.
  const std::string* HitsOfAnswerBegun(std::string_view key) const {
    for (const Answer& a : answers_) {
      if (text::EqualsIgnoreCase(key, a.request)) return &a.hits;
    }
    return nullptr;
  }

 private:
  struct Answer {
    std::string request, response, hits, completed;
  };
  std::vector<Answer> answers_;
};

// Files a post in one write of the data variables, however many hits it holds: one Set a line
// would rewrite the file for each, and the engine, with every message behind it, would wait.
void ApplyPostLines(Engine& engine, const std::string& from, const std::string& body) {
  std::string data = Pathbook(engine, "ORVC Data variables");
  if (data.empty()) {
    LogEngine(engine, "Dropped search answers from [" + from + "]: no ORVC Data variables");
    return;
  }
  OwnKeys own(from);
  databank::EntryBatch batch;
  size_t refused = 0;
  std::string first_refused;
  size_t pos = 0;
  while (pos < body.size()) {
    size_t end = body.find('\n', pos);
    if (end == std::string::npos) end = body.size();
    std::string_view line = std::string_view(body).substr(pos, end - pos);
    pos = end + 1;
    std::string_view key = databank::KeyOfLine(line);
    if (!own.Holds(key)) {
      if (refused++ == 0) first_refused = key.substr(0, 200);
      continue;
    }
    if (const std::string* hits = own.HitsOfAnswerBegun(key)) {
      // An answer begins: none of the hits of the sender's answer before stays beside it (nor
      // its count of them), and no other node's, whatever its name holds.
      batch.RemoveStartingWith(*hits);
    }
    batch.Set(key, line.substr(line.find('=') + 1));
  }
  if (refused > 0) {
    // Once a post, however many lines it holds.
    LogEngine(engine, "Refused " + text::CountOf(refused, "line") + " of a search answer from [" +
                          from + "], the first for the key [" + first_refused + "]");
  }
  databank::Apply(engine.pc.db, data, batch);
}

}  // namespace

bool SearchableDatabank(const std::string& name) {
  for (const char* searchable : kSearchable) {
    if (text::EqualsIgnoreCase(name, searchable)) return true;
  }
  return false;
}

std::vector<std::string> FindHits(Engine& engine, const std::string& databank,
                                  const std::string& path, const std::string& text_in) {
  std::vector<std::string> lines = LinesOf(engine, path);
  std::vector<std::string> hits;
  std::string kind = text::Upper(databank);
  if (kind == "STATUS") {
    std::map<std::string, std::string> programs;  // upper-cased app -> "<app> path=<path>"
    for (const std::string& line : lines) {
      std::string key(databank::KeyOfLine(line));
      if (text::EndsWith(text::Upper(key), " PATH") && !databank::ValueOfLine(line).empty()) {
        std::string app = key.substr(0, key.size() - 5);
        programs.emplace(text::Upper(app),
                         app + " path=" + std::string(databank::ValueOfLine(line)));
      }
    }
    std::set<std::string> matched;
    for (const std::string& line : lines) {
      std::string key = text::Upper(databank::KeyOfLine(line));
      for (const auto& [app, hit] : programs) {
        if (text::StartsWith(key, app + " ") && Matches(line, text_in)) matched.insert(app);
      }
    }
    for (const std::string& app : matched) hits.push_back(programs[app]);
  } else if (kind == "SYSTEM INFORMATION") {
    for (const std::string& line : lines) {
      std::string key(databank::KeyOfLine(line));
      std::string upper = text::Upper(key);
      if (key.empty() || upper == "INTERNAL FLAG" || upper == "TDS") continue;
      if (Matches(line, text_in)) hits.push_back(key);
    }
  } else {
    std::map<int, std::string> file_names;
    std::set<int> matched;
    for (const std::string& line : lines) {
      std::string key(databank::KeyOfLine(line));
      std::optional<EntryKey> entry = ReadEntryKey(key);
      if (!entry) continue;
      int n = entry->number;
      if (text::EqualsIgnoreCase(entry->series, "FileName")) {
        file_names.emplace(
            n, "FileName" + std::to_string(n) + "=" + std::string(databank::ValueOfLine(line)));
      }
      if (Matches(line, text_in)) matched.insert(n);
    }
    for (int n : matched) {
      if (file_names.count(n)) hits.push_back(file_names[n]);
    }
  }
  return hits;
}

void Search(Engine& engine, const std::string& requester, const std::string& request) {
  // "Standard, Nimbo, <databank>,<text>": the text is everything after the third comma.
  size_t first = request.find(',');
  size_t second = first == std::string::npos ? first : request.find(',', first + 1);
  size_t third = second == std::string::npos ? second : request.find(',', second + 1);
  if (third == std::string::npos) {
    LogEngine(engine, "Refused a malformed search request from [" + requester + "]: [" +
                          request.substr(0, 200) + "]");
    return;
  }
  std::string databank(text::Trim(request.substr(second + 1, third - second - 1)));
  std::string text_wanted = request.substr(third + 1);
  if (!SearchableDatabank(databank)) {
    LogEngine(engine, "Refused a search of [" + databank + "] from [" + requester + "]");
    return;
  }
  std::string path = Pathbook(engine, databank);
  std::vector<std::string> hits = FindHits(engine, databank, path, text_wanted);
  LogEngine(engine, "Searched [" + databank + "] for [" + text_wanted + "] from [" + requester +
                        "]: " + std::to_string(hits.size()) + " hit(s)");
  std::string post = PostFor(engine.transport.node(), databank, request, hits);
  if (requester == engine.transport.node()) {
    ApplyPostLines(engine, requester, post);
  } else {
    // An answer that cannot go is dropped: the searching node counts this one as silent.
    try {
      if (!engine.transport.Send(requester, {MessageKind::kPost, "", {}, post})) {
        LogEngine(engine, "Could not answer the search of the unknown node [" + requester + "]");
      }
    } catch (const MessageTooBig& e) {
      LogEngine(engine, "Could not answer the search of [" + requester + "]: " + e.what());
    }
  }
}

void ApplyPost(Engine& engine, const SpoolMessage& message) {
  ApplyPostLines(engine, message.from, message.body);
}

}  // namespace engine
