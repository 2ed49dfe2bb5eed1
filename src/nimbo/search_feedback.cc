/*
 * Keeps the feedback line of a search up to date: why it was refused, which nodes were asked,
 * which answered and which are still silent. StartSearchFeedback notes the text, the nodes and the
 * time of sending; FollowSearch then rebuilds the line from these notes and the answers read so
 * far, at the start and again on the receive timer's ticks. It writes only while w.followed is
 * kSearch. The search budget, in milliseconds, decides when a silent node stops being waited for
 * and is reported as not answering.
 */
#include "nimbo/search_feedback.h"

#include <chrono>
#include <cstdint>
#include <set>

#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "platform/clock.h"

namespace window {
namespace {

constexpr const char* kBudgetKey = "Search budget";

std::string Nodes(size_t count) { return text::CountOf(count, "node"); }

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

// "12 hits from 3 nodes. ": the hits filed so far and the nodes they came from; nothing before
// the first.
std::string HitsFiled(const Window& w) {
  std::set<std::string> sources;
  // Names are folded to capitals so that "pc2" and "PC2" count as one node.
  for (int row = 0; row < w.ResultCount; ++row) sources.insert(text::Upper(w.Results[row].Source));
  if (sources.empty()) return {};
  return text::CountOf(w.ResultCount, "hit") + " from " + Nodes(sources.size()) + ". ";
}

// "; PC2 found 20000 hits and sent 101": the answers that their nodes cut short, since the table
// files only so many rows.
std::string CutAnswers(const Window& w) {
  std::string said;
  for (const std::string& node : w.search.asked) {
    auto answer = w.pass.nodes.find(node);
    if (answer == w.pass.nodes.end() || !answer->second.responded) continue;
    // Counts the hits that the node's answer holds, not the rows filed from it, so details still
    // on their way do not make an answer look cut short.
    int64_t sent = static_cast<int64_t>(answer->second.hits.size());
    if (answer->second.found <= sent) continue;
    said += "; " + node + " found " +
            text::CountOf(static_cast<size_t>(answer->second.found), "hit") + " and sent " +
            std::to_string(sent);
  }
  return said;
}

// PassOverNodes rebuilds xNodesResponded on each pass, so a node can count as silent again once
// its answer entries are removed.
bool Answered(const Window& w, const std::string& node) {
  for (const std::string& answered : w.xNodesResponded.items) {
    if (text::EqualsIgnoreCase(answered, node)) return true;
  }
  return false;
}

// Milliseconds on one scale for every moment, across midnight and month ends too.
int64_t MillisecondsOf(const platform::Moment& m) {
  using namespace std::chrono;
  sys_days day = year_month_day{year{m.year}, month{static_cast<unsigned>(m.month)},
                                std::chrono::day{static_cast<unsigned>(m.day)}};
  // Whole days since 1970 plus the time of day: 00:00:01.500 on 2 January 1970 gives 86,400,000 +
  // 1,500 = 86,401,500.
  return day.time_since_epoch().count() * int64_t{86'400'000} +
         ((m.hour * 60 + m.minute) * 60 + m.second) * int64_t{1000} + m.millisecond;
}

}  // namespace

int ReadSearchBudget(Nimbo& nimbo) {
  Window& w = nimbo.w;
  std::string value(text::Trim(databank::Query(nimbo.pc.db, w.SettingsDatabank, kBudgetKey)));
  double budget = text::LeadingDecimal(value);
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
  // upper limit of one hour also keeps the cast to int in range; 2500.9 becomes 2500. A refused or
  // missing value is overwritten in the databank with the default.
  if (value.empty() || !(budget >= 1 && budget <= 3'600'000)) {
    databank::Set(nimbo.pc.db, w.SettingsDatabank, kBudgetKey,
                  std::to_string(kDefaultSearchBudget));
    return kDefaultSearchBudget;
  }
  return static_cast<int>(budget);
}

// Gives the reason to show, or an empty text when a search can go out. OnFindClick asks before it
// clears anything, so a refusal leaves the earlier results in the table.
std::string WhyNothingCanBeSent(Nimbo& nimbo) {
  // Looks for the user's sake, unseen by the databank log and the caches.
  std::string queue(text::Trim(databank::Peek(nimbo.pc.db, databank::kPathbook, "ORVC PO Input")));
  if (queue.empty()) {
    return "No post-office queue: C:\\Pathbook names no \"ORVC PO Input\"; make this computer an "
           "ORV computer with orv init";
  }
  size_t cut = queue.find_last_of('\\');
  if (cut == std::string::npos) return {};  // a bare name lies in the program's own folder
  // Only the folder is checked, not the queue file: "C:\Post\in.dat" is judged by "C:\Post".
  std::string folder = queue.substr(0, cut);
  std::optional<platform::FileInfo> info;
  try {
    info = nimbo.pc.os.Stat(folder);
  } catch (const platform::FileError&) {
    // A path that names no file on this computer is as good as a missing folder.
  }
  if (!info || !info->is_folder) {
    return "No post-office queue: its folder " + folder +
           " does not exist; make this computer an ORV computer with orv init";
  }
  return {};
}

void RefuseSearch(Nimbo& nimbo, const std::string& why) {
  // Without this, the next tick's FollowSearch could write an earlier search's line over the
  // reason.
  nimbo.w.followed = Followed::kNothing;
  SetFeedback(nimbo.w, why, kRed);
}

void StartSearchFeedback(Nimbo& nimbo) {
  Window& w = nimbo.w;
  w.followed = Followed::kSearch;
  w.search.text = w.tSearchFor.text;
  // Copies, so that later changes to the search box or the node list do not alter what the line
  // says about this search.
  w.search.asked = w.NodeList.items;
  // OnFindClick has handed over the requests to all nodes by now, so the budget runs from the end
  // of the sending.
  w.search.sent_ms = MillisecondsOf(nimbo.pc.os.Now());
  w.search.engine_missing = !EngineRuns(nimbo);
  FollowSearch(nimbo);
}

void FollowSearch(Nimbo& nimbo) {
  Window& w = nimbo.w;
  if (w.followed != Followed::kSearch) return;
  const SearchFollow& search = w.search;
  // This case has to leave early: with no node asked, both lists below stay empty and the line
  // would say "did not answer" without naming anyone.
  if (search.asked.empty()) {
    // A computer that joined a cluster lists its nodes once its engine runs.
    bool joined =
        !text::Trim(databank::Peek(nimbo.pc.db, nimbo.pc.status.path, "Local ID")).empty();
    SetFeedback(w,
                !joined
                    ? "No node to ask: the cluster nodes folder lists none; join a cluster with "
                      "orv init"
                : search.engine_missing
                    ? "No node to ask: the message engine does not run, and it lists the "
                      "cluster's nodes; start it with orv engine"
                    : "No node to ask yet: the message engine lists the cluster's nodes within "
                      "seconds of its start; search again then",
                kRed);
    return;
  }
  std::vector<std::string> answered, silent = SilentNodes(w);
  for (const std::string& node : search.asked) {
    if (Answered(w, node)) answered.push_back(node);
  }
  // An answer shows that some engine carries the search, whatever the registry said.
  if (!answered.empty()) w.search.engine_missing = false;
  bool overdue = SearchBudgetPassed(nimbo);
  std::string quoted = "\"" + std::string(text::Trim(search.text)) + "\"";

  // The order of the cases matters: a missing engine comes before waiting, and waiting ends when
  // all have answered or the budget has passed. With three nodes asked and one silent, the line
  // says "waiting for" until then; afterwards the last case reports the two answers and names the
  // silent node in red.
  if (search.engine_missing) {
    SetFeedback(
        w, kNoEngine + (overdue ? "; " + Joined(silent) + " did not answer" : std::string{}), kRed);
  } else if (!silent.empty() && !overdue) {
    SetFeedback(w,
                HitsFiled(w) + "Asked " + Nodes(search.asked.size()) + ": " +
                    (answered.empty() ? "" : Joined(answered) + " answered; ") + "waiting for " +
                    Joined(silent),
                kBlack);
  } else if (answered.empty()) {
    SetFeedback(
        w, "No node answered the search for " + quoted + ": " + Joined(silent) + " did not answer",
        kRed);
  } else {
    std::string missing = silent.empty() ? "" : "; " + Joined(silent) + " did not answer";
    // TestList holds the hits named in the answers, filed or not, so a search whose details are
    // still on their way is not reported as "No hits".
    std::string line = w.TestList.items.empty()
                           ? "No hits for " + quoted + " on " + Nodes(answered.size())
                           : HitsFiled(w) + "Asked " + Nodes(search.asked.size()) + ": " +
                                 Joined(answered) + " answered";
    SetFeedback(w, line + CutAnswers(w) + missing, silent.empty() ? kBlack : kRed);
  }
}

std::vector<std::string> SilentNodes(const Window& w) {
  std::vector<std::string> silent;
  for (const std::string& node : w.search.asked) {
    if (!Answered(w, node)) silent.push_back(node);
  }
  return silent;
}

// The budget counts as passed at its exact length: sent at 10,000 with a budget of 5,000, the
// search is overdue from 15,000 on.
bool SearchBudgetPassed(Nimbo& nimbo) {
  return MillisecondsOf(nimbo.pc.os.Now()) - nimbo.w.search.sent_ms >= nimbo.w.SearchBudget;
}

}  // namespace window
