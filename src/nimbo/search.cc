#include "nimbo/search.h"

#include <algorithm>
#include <cmath>

#include "base/byte_count.h"
#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/flags.h"
#include "databank/numbered_names.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "messaging/answered_request.h"
#include "messaging/console.h"
#include "status/registry.h"
#include "transfers/transfer_list.h"
#include "nimbo/collection.h"
#include "nimbo/display.h"
#include "nimbo/download_feedback.h"
#include "nimbo/item_fields.h"
#include "nimbo/responder.h"
#include "nimbo/search_feedback.h"

namespace window {
namespace {

constexpr int kLongestInterval = 65535;

std::string DatabankOfCategory(const std::string& caption) {
  std::string upper = text::Upper(text::Trim(caption));
  if (upper == "SOFTWARE") return "STATUS";
  if (upper == "HARDWARE") return "System information";
  return "Nimbo file data";
}

void SendToNode(Nimbo& nimbo, const std::string& node, const std::string& text) {
  messaging::ConsoleSend(nimbo.pc.io, status::RetrieveLocalID(nimbo.pc.status), node, text);
}

// Whether the comma-separated list holds the identifier as one of its items.
bool ListHolds(std::string_view list, std::string_view id) {
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    if (text::EqualsIgnoreCase(list.substr(start, comma - start), id)) return true;
    start = comma + 1;
  }
  return false;
}

bool CompletionCheck(Nimbo& nimbo) {
  Window& w = nimbo.w;
  std::string key = w.SearchDatabank + " searching completed";
  std::string v =
      text::Upper(text::Trim(databank::Query(nimbo.pc.db, w.DataVariablesDatabank, key)));
  if (v == "NO") {
    if (w.lStats.caption == "Innitializing search...") w.lStats.caption = "Searching...";
    return false;
  }
  if (v != "YES") return false;
  w.lStats.caption = "Finnished searching!";
  if (w.ResultCount == 0) w.lStats.caption += " Waiting for details...";
  databank::RemoveEntry(nimbo.pc.db, w.DataVariablesDatabank, key);
  return true;
}

// Each node's answer entries ("<node>'s <databank> search ..."), as the data variables hold them
// now: a node whose entries are as the pass last read them would be read to the same end. The look
// itself is no read of the program's (no log line); a node that changed is read as ever.
std::map<std::string, std::string> AnswerEntriesByNode(Nimbo& nimbo) {
  Window& w = nimbo.w;
  std::map<std::string, std::string> entries =
      databank::PeekAll(nimbo.pc.db, w.DataVariablesDatabank);
  std::map<std::string, std::string> by_node;
  for (const std::string& node : w.NodeList.items) {
    std::string prefix = text::Upper(node + "'s " + w.SearchDatabank + " search ");
    std::string& found = by_node[node];
    for (auto it = entries.lower_bound(prefix);
         it != entries.end() && it->first.starts_with(prefix); ++it) {
      found += it->first + "=" + it->second + "\n";
    }
  }
  return by_node;
}

// Reads a node's answer: whether it answered this search, and its hits, asking the node for the
// details of each hit not asked before. Gives whether it asked for any.
bool ReadAnswer(Nimbo& nimbo, const std::string& node, NodeAnswer& answer) {
  databank::Store& db = nimbo.pc.db;
  Window& w = nimbo.w;
  std::string prefix = node + "'s " + w.SearchDatabank;
  if (text::Upper(text::Trim(
          databank::Query(db, w.DataVariablesDatabank, prefix + " search response"))) != "YES") {
    return false;
  }
  if (!w.search.request.empty()) {
    // An answer to an earlier search (it names what it answers) counts for nothing: it goes,
    // so that this search's answer is seen when it comes. The look leaves the databank log as
    // it was, which programs outside this one read.
    std::string answers(
        text::Trim(databank::Peek(db, w.DataVariablesDatabank, prefix + " search request")));
    if (!answers.empty() && answers != w.search.request) {
      databank::RemoveEntry(db, w.DataVariablesDatabank, prefix + " search response");
      databank::RemoveEntry(db, w.DataVariablesDatabank, prefix + " search request");
      databank::RemoveAllSerials(db, w.DataVariablesDatabank, prefix + " search result");
      return false;
    }
  }
  answer.responded = true;
  // The node's word that it found more than it sent; a text that is no count says nothing.
  if (std::optional<int64_t> found = text::ByteCount(text::Trim(databank::Peek(
          db, w.DataVariablesDatabank, prefix + " search " + messaging::kResultsInAll)))) {
    answer.found = *found;
  }
  bool busy = false;
  std::string results = NodeResultsDatabank(nimbo, node);
  databank::EnsureDatabank(db, results);
  std::string hits = prefix + " search result";
  int32_t last = databank::NextSerial(db, w.DataVariablesDatabank, hits);
  std::string list = databank::Query(db, results, "Results at");
  for (int32_t n = 1; n <= last; ++n) {
    std::string hit(
        text::Trim(databank::Query(db, w.DataVariablesDatabank, hits + std::to_string(n))));
    if (hit.empty()) continue;
    std::string id = ResultIdentifier(w.SearchDatabank, hit);
    answer.hits.push_back(id);
    // Only hits that the table will file are asked for: every detail asked fills a row.
    if (w.pass.details_asked >= kRows || ListHolds(list, id)) continue;
    ++w.pass.details_asked;
    list += id + ",";
    SendToNode(nimbo, node, "Nimbo: Return, " + id);
    ++w.DetailsAsked[text::Upper(node)];
    SendToNode(nimbo, node, "Open: Nimbo");
    w.lStats.caption = "Got " + std::to_string(last - 1) + " result(s), retrieving details...";
    busy = true;
    databank::Set(db, results, "Results at", list);
  }
  return busy;
}

bool PassOverNodes(Nimbo& nimbo) {
  Window& w = nimbo.w;
  bool busy = false;
  std::map<std::string, std::string> entries = AnswerEntriesByNode(nimbo);
  w.TestList.items.clear();
  w.xNodesResponded.items.clear();
  for (const std::string& node : w.NodeList.items) {
    NodeAnswer& answer = w.pass.nodes[node];
    if (std::string& now = entries[node]; now != answer.entries) {
      answer = NodeAnswer{.entries = std::move(now), .responded = false, .hits = {}};
      busy |= ReadAnswer(nimbo, node, answer);
    }
    if (!answer.responded) continue;
    w.xNodesResponded.items.push_back(node);
    w.TestList.items.insert(w.TestList.items.end(), answer.hits.begin(), answer.hits.end());
  }
  if (!w.xNodesResponded.items.empty()) {
    w.lResponse.caption = std::to_string(w.xNodesResponded.items.size()) + " node(s) responded.";
  }
  return busy;
}

}  // namespace

std::string NodeResultsDatabank(Nimbo& nimbo, const std::string& node) {
  return nimbo.pc.db.RunPath + "\\" + node + ".results.dat";
}

std::string ResultIdentifier(std::string_view search_databank, std::string_view hit_in) {
  std::string_view hit = text::Trim(hit_in);
  std::string kind = text::Upper(search_databank);
  if (kind == "STATUS") {
    size_t blank = hit.find(' ');
    std::string_view name =
        blank == std::string_view::npos ? std::string_view{} : hit.substr(0, blank + 1);
    return std::string(text::Trim(name)) + "-S";
  }
  if (kind == "SYSTEM INFORMATION") return std::string(hit) + "-H";
  return std::to_string(databank::NumberAfterLetters(hit));
}

int NextIdleInterval(int interval, int pulse) {
  double next = 1.0 / (1.0 / pulse + 1.0 / (2.0 * interval));
  double rounded = std::nearbyint(next);
  if (!(rounded >= 1)) return 1;  // a pulse that is no use still leaves a running timer
  return rounded > kLongestInterval ? kLongestInterval : static_cast<int>(rounded);
}

void OnFindClick(Nimbo& nimbo) {
  databank::Store& db = nimbo.pc.db;
  Window& w = nimbo.w;
  if (std::string why = WhyNothingCanBeSent(nimbo); !why.empty()) {
    RefuseSearch(nimbo, why);
    return;
  }
  if (w.LocalView) {
    xSaveAll(nimbo);
    w.LocalView = false;
  }
  // A new search starts from an empty table: nothing of the search before stays in a row, in the
  // details or in the selection, and the table shows its top.
  for (ResultRow& row : w.Results) row = ResultRow{};
  w.TopRow = 0;
  w.SelectedRow = 0;
  for (const auto& [node, asked] : w.DetailsAsked) {
    w.ItemsOfEarlierSearches[node] = std::max(0, asked - w.ItemsReceived[node]);
  }
  xResultRefresh(nimbo);
  w.SearchDatabank = DatabankOfCategory(SelectedCaption(w));
  databank::RemoveEntry(db, w.DataVariablesDatabank,
                        "Trawlix:" + w.SearchDatabank + " searching completed");
  w.TestList.items.clear();
  w.xNodesResponded.items.clear();
  w.pass = SearchPass{};
  w.ResultCount = 0;
  w.lResponse.caption = "Waiting for response...";
  std::string request = "Standard, Nimbo, " + w.SearchDatabank + "," + w.tSearchFor.text;
  for (const std::string& node : w.NodeList.items) {
    std::string prefix = node + "'s " + w.SearchDatabank;
    databank::RemoveEntry(db, w.DataVariablesDatabank, prefix + " search response");
    databank::RemoveAllSerials(db, w.DataVariablesDatabank, prefix + " search result");
    databank::RemoveEntry(db, NodeResultsDatabank(nimbo, node), "Results at");
    SendToNode(nimbo, node, "OPEN: Trawlix");
    SendToNode(nimbo, node, "Trawlix: " + request);
  }
  w.search.request = std::string(text::Trim(messaging::AnsweredRequest(request)));
  w.lStats.caption = "Innitializing search...";
  StartSearchFeedback(nimbo);
}

int Reciever(Nimbo& nimbo) {
  Window& w = nimbo.w;
  if (nimbo.in_tick) return w.Reciever.interval;
  nimbo.in_tick = true;
  struct LeaveTick {
    Nimbo& nimbo;
    ~LeaveTick() { nimbo.in_tick = false; }
  } leave{nimbo};

  bool busy = false;
  std::string text = messaging::ConsoleReceive(nimbo.pc.io, kApplication, messaging::kInterface);
  if (!text.empty()) {
    busy = true;
    size_t comma = text.find(',');
    std::string word = comma == std::string::npos ? text : text::Upper(text.substr(0, comma));
    std::string rest = comma == std::string::npos ? "" : text.substr(comma + 1);
    if (word == "!") {
    } else if (word == "?") {
      AnswerVersion(nimbo);
    } else if (word == "RETURN") {
      AnswerDetails(nimbo, rest);
    } else if (word == "ITEM") {
      FileItem(nimbo, rest);
    } else {
      AnswerUnknown(nimbo);
    }
  }
  // While the data variables stay as the last look found them, the completion check and the pass
  // would read what they read then and do nothing new.
  std::optional<databank::Stamp> looked_at =
      databank::SettledStamp(nimbo.pc.db, w.DataVariablesDatabank);
  if (!looked_at || looked_at != w.pass.looked_at) {
    busy |= CompletionCheck(nimbo);
    busy |= PassOverNodes(nimbo);
    w.pass.looked_at = looked_at;
  }
  FollowSearch(nimbo);
  FollowDownload(nimbo);
  w.Reciever.interval =
      busy ? 1 : NextIdleInterval(w.Reciever.interval, status::RetrievePulse(nimbo.pc.status));
  return w.Reciever.interval;
}

std::vector<platform::WatchedFolder> TickWatch(Nimbo& nimbo) {
  std::vector<platform::WatchedFolder> watched;
  auto watch = [&](const std::string& path) {
    if (path.empty()) return;
    std::string host = nimbo.pc.os.HostPath(path);
    size_t slash = host.find_last_of('/');
    watched.push_back({host.substr(0, slash), host.substr(slash + 1)});
  };
  databank::Store& db = nimbo.pc.db;
  watch(databank::Peek(db, databank::kPathbook, std::string(kApplication) + " interface"));
  if (!text::Trim(nimbo.w.DataVariablesDatabank).empty()) {
    watch(databank::ResolvePath(db, nimbo.w.DataVariablesDatabank));
  }
  if (!DownloadEnded(nimbo))
    watch(databank::ResolvePath(db, transfers::TransfersDatabank(nimbo.pc)));
  return watched;
}

void FileItem(Nimbo& nimbo, std::string_view rest_in) {
  Window& w = nimbo.w;
  std::string source = text::Upper(text::Trim(nimbo.pc.io.LastSourceComputer));
  ++w.ItemsReceived[source];
  if (int& earlier = w.ItemsOfEarlierSearches[source]; earlier > 0) {
    --earlier;
    return;
  }
  // Items that arrive while the local collection is shown would be saved into it: they are
  // dropped. Items beyond the table's last row are kept out of it.
  if (w.LocalView || w.ResultCount >= kRows) return;
  ResultRow& row = w.Results[w.ResultCount];
  row.Source = nimbo.pc.io.LastSourceComputer;
  std::string fields[4];
  std::string_view rest = rest_in;
  for (int f = 0; f < 4; ++f) {
    size_t comma = f < 3 ? rest.find(',') : std::string_view::npos;
    fields[f] = text::Trim(rest.substr(0, comma));
    rest =
        comma == std::string_view::npos ? std::string_view{} : text::Trim(rest.substr(comma + 1));
  }
  if (!fields[0].empty()) row.URL = UnescapeItemField(fields[0]);
  if (!fields[1].empty()) row.Description = UnescapeItemField(fields[1]);
  if (!fields[2].empty()) {
    double size = std::nearbyint(text::LeadingDecimal(fields[2]));
    row.Size = size >= INT32_MAX   ? INT32_MAX
               : size <= INT32_MIN ? INT32_MIN
                                   : static_cast<int32_t>(size);
  }
  if (!fields[3].empty()) {
    if (std::optional<dates::DateTime> date = dates::ParseDate(fields[3])) {
      row.Modified = dates::DateTime{date->year, date->month, date->day};  // only the day counts
    }
  }
  ++w.ResultCount;
  size_t hits = w.TestList.items.size();
  w.lStats.caption = hits == 0
                         ? std::to_string(w.ResultCount) + " result(s) displayed."
                         : std::to_string(std::min(
                               100L, static_cast<long>(std::floor(w.ResultCount * 100.0 / hits)))) +
                               "% of the results displayed.";
  xResultRefresh(nimbo);
}

}  // namespace window
