// Kestrix ("KSX"): the organizer of the files this computer shares and the manager of its
// transfers. Its whole state, one per process, and the computer it works on; the operations are in
// the other headers of this folder, and the front ends only draw this state and call them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "node/computer.h"
#include "sharing/shared_files.h"
#include "transfers/transfer_list.h"

namespace kestrix {

inline constexpr const char* kApplication = "KSX";
inline constexpr const char* kProgramFolder = "C:\\ORV\\KSX";
inline constexpr const char* kProgramTitle = "Kestrix - shared files and transfers";
inline constexpr const char* kAuthor = "The Kestrix developers";

enum class Page { kOrganizer, kTransfers, kMessages };

// Something the user hears of outside the window: a transfer that ended, a text that came.
struct Notice {
  std::string title;
  std::string text;
  bool operator==(const Notice&) const = default;
};

struct Organizer {
  std::vector<sharing::SharedFile> files;  // as shared, in their order
  std::string category = "Other";          // new files are described by it
  std::string report;                      // what the last action did
};

enum class Phase { kRunning, kDone, kFailed, kCancelled };

struct TransferRow {
  transfers::Transfer transfer;
  Phase phase = Phase::kRunning;
  std::optional<double> speed;  // bytes a second, once measured while it runs
};

struct SpeedSample {
  int64_t bytes = 0;
  double seconds = 0;  // since midnight, when the bytes were counted
  std::optional<double> speed;
};

enum class TransferColumn { kSource, kTarget, kState, kProgress, kSpeed };

struct TransferOrder {
  std::optional<TransferColumn> column;  // none: newest first
  bool descending = false;
};

struct TransferManager {
  std::vector<TransferRow> rows;  // newest first, unless the user sorted them
  TransferOrder order;
  std::map<std::string, SpeedSample> samples;
  std::map<std::string, Phase> phases;  // by id, as last seen
  bool looked = false;                  // what ended before the first look is not told
  std::string report;
  // Ended transfers the user cleared from the view; their records stay with the engine.
  std::set<std::string> cleared;
};

struct Messages {
  std::vector<transfers::UserMessage> list;
  std::set<std::string> seen;
  bool looked = false;
};

struct Kestrix {
  explicit Kestrix(node::Computer& computer) : pc(computer) {}

  node::Computer& pc;
  Page page = Page::kOrganizer;
  Organizer organizer;
  TransferManager transfers;
  Messages messages;
  std::vector<Notice> notices;  // not yet shown; the front end takes them
};

}  // namespace kestrix
