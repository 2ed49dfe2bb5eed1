// The search window as a model: every element with the properties the program changes, and the
// window's own state (the result table, the view over it, the configuration read at load). Front
// ends draw from it and forward events to the handlers; nothing here knows a toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "databank/caches.h"
#include "dates/date_forms.h"
#include "sharing/collection_databank.h"
#include "nimbo/element.h"

namespace window {

using ui::Colour;
using ui::Element;
using ui::kBlack;
using ui::kBlue;
using ui::kRed;

inline constexpr const char* kProgramTitle = "ORV Multimedia communications engine v101d";
inline constexpr const char* kApplication = "Nimbo";
inline constexpr const char* kAuthor = "The Nimbo developers";

struct ResultRow {
  std::string Source;
  std::string URL;  // empty: an empty row
  std::string Description;
  int32_t Size = 0;
  std::optional<dates::DateTime> Modified;
};

enum class Focus { kNone, kSearchFor };

// Where the window stands on the screen and its size, in pixels, without the frame.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};

// 0 normal, 1 minimised, 2 maximised, as "Window state" stores it.
enum WindowState { kNormal = 0, kMinimised = 1, kMaximised = 2 };

inline constexpr int kRows = 101;

// The work the bottom line follows: whichever the user started last.
enum class Followed { kNothing, kSearch, kDownload };

struct SearchFollow {
  std::string text;                // what was searched for
  std::string request;             // the request as each node's search service answers it
  std::vector<std::string> asked;  // the nodes the search went to
  int64_t sent_ms = 0;             // when, on the window's clock
  bool engine_missing = false;     // no engine was registered as running at the click
};

struct DownloadFollow {
  std::string url;
  std::string name;            // the file's name, as the line calls it
  std::string folder;          // where it goes
  std::string target;          // the file it becomes there
  int32_t records_before = 0;  // the transfer records there were before the request
  std::string request;         // the id drawn for the request, which the engine records with it
  std::string record;          // the number of its record, once the engine made one
  bool ended = false;
  bool engine_missing = false;  // no engine was registered as running to carry it
  bool arrived = false;         // the file is in place: the line offers to show its folder
};

// What the last pass over the nodes' answers found, so that a tick reads again only what changed.
struct NodeAnswer {
  std::string entries;  // the node's answer entries in the data variables when it was read
  bool responded = false;
  std::vector<std::string> hits;  // the identifiers of its hits
  // How many hits the node found when it sent fewer (its answer says so); 0 when it sent all.
  int64_t found = 0;
};
struct SearchPass {
  // The data variables as the last pass found them; nothing when it must look again.
  std::optional<databank::Stamp> looked_at;
  std::map<std::string, NodeAnswer> nodes;
  // The details asked in this search: no more than the table has rows, since each fills one.
  int details_asked = 0;
};

struct Window {
  Window();

  std::string caption;
  int state = kNormal;
  // Its place when it was last neither minimised nor maximised, as the front end tells it; none
  // lets the front end choose.
  std::optional<Placement> placement;
  bool visible = false;
  Focus focus = Focus::kNone;

  ui::Tree TreeView;
  Element Label1;
  ui::TextBox tSearchFor;
  Element lFind, lStats, lResponse;
  Element fResults;
  std::array<Element, 3> lSource, lFile, lDetails;
  Element iUpResults, iDownResults;
  Element fActions;
  Element Label5, lURL, Label6, lLongDesc;
  std::array<Element, 5> lAction;
  Element iUpActions, iDownActions;
  Element lHelp, lAdd, lRemove, lModify, lDisplayLocal;
  ui::ListBox xNodesResponded, TestList, NodeList;
  ui::FileList NodeFiles;
  ui::Timer Reciever;
  // The bottom line: what the window is doing and what went wrong, in words for the user (the
  // nodes a search still waits for, a download's progress, a missing engine). Empty: nothing to
  // say.
  Element lFeedback;

  std::array<ResultRow, kRows> Results;
  // Details asked of each node (by upper-cased name) and items it sent, over all searches, and
  // how many of its next items answer an earlier search: each node answers in the order asked.
  std::map<std::string, int> DetailsAsked, ItemsReceived, ItemsOfEarlierSearches;
  uint8_t TopRow = 0;
  uint8_t SelectedRow = 0;
  uint8_t ResultCount = 0;
  std::string SearchDatabank;
  bool LocalView = false;
  bool CollectionChanged = false;
  // The rows as the collection gave them at its last load or save. A save writes only the rows
  // that differ from them, so every entry the table never showed stays as the databank holds it.
  std::array<ResultRow, kRows> CollectionShown;
  // Where the files dropped since the last save really lay: the save keeps them as the bound of
  // what the engine serves of them.
  std::vector<sharing::SharedRoot> DroppedRoots;

  Followed followed = Followed::kNothing;
  SearchFollow search;
  SearchPass pass;
  DownloadFollow download;
  // How long a node may take to answer a search, in milliseconds ("Search budget").
  int SearchBudget = 5000;

  std::string DatabanksLocator;
  std::string SettingsDatabank;
  std::string FileDataDatabank;
  std::string DataVariablesDatabank;
};

// Puts a text on the bottom line.
void SetFeedback(Window& w, std::string caption, Colour colour);

}  // namespace window
