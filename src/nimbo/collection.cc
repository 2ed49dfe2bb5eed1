#include "nimbo/collection.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/serials.h"
#include "messaging/urls.h"
#include "sharing/collection_databank.h"
#include "sharing/file_walk.h"
#include "sharing/shared_roots.h"
#include "status/registry.h"
#include "sharing/categories.h"
#include "nimbo/display.h"

namespace window {
namespace {

// Whether two rows stand for the same entry with the same values; empty rows are all alike.
bool SameEntry(const ResultRow& a, const ResultRow& b) {
  if (a.URL != b.URL) return false;
  return a.URL.empty() ||
         (a.Description == b.Description && a.Size == b.Size && a.Modified == b.Modified);
}

sharing::CollectionEntry EntryOfRow(const ResultRow& row) {
  return {row.URL, row.Description, std::to_string(row.Size),
          row.Modified ? dates::SystemDateText(*row.Modified) : std::string{}, false};
}

// The collection after a save: the table's entries in the table's order, then every stored entry
// the table never showed. A row as it was shown keeps its entry as the databank holds it now (a
// look at the file since, a mark of its absence); a row the user changed is written as it stands,
// and an entry whose row was emptied goes.
std::vector<sharing::CollectionEntry> TableOverCollection(
    const Window& w, const std::vector<sharing::CollectionEntry>& stored) {
  std::unordered_map<std::string, const sharing::CollectionEntry*> by_url;
  for (const sharing::CollectionEntry& entry : stored) {
    by_url.emplace(sharing::UrlIdentity(entry.url), &entry);
  }
  std::unordered_set<std::string> shown;
  for (const ResultRow& row : w.CollectionShown) {
    if (!row.URL.empty()) shown.insert(sharing::UrlIdentity(row.URL));
  }
  std::vector<sharing::CollectionEntry> entries;
  std::unordered_set<std::string> placed;
  for (int i = 0; i < kRows; ++i) {
    const ResultRow& row = w.Results[i];
    std::string url = sharing::UrlIdentity(row.URL);
    if (row.URL.empty() || !placed.insert(url).second) continue;
    if (!SameEntry(row, w.CollectionShown[i])) {
      entries.push_back(EntryOfRow(row));
    } else if (auto kept = by_url.find(url); kept != by_url.end()) {
      entries.push_back(*kept->second);
    }
  }
  for (const sharing::CollectionEntry& entry : stored) {
    std::string url = sharing::UrlIdentity(entry.url);
    if (!shown.contains(url) && !placed.contains(url)) entries.push_back(entry);
  }
  return entries;
}

}  // namespace

std::string SelectedCaption(const Window& w) {
  return w.TreeView.selected < 0
             ? std::string("ORV network")
             : w.TreeView.nodes[static_cast<size_t>(w.TreeView.selected)].caption;
}

int TreeNodeByCaption(const Window& w, const std::string& caption) {
  for (size_t i = 0; i < w.TreeView.nodes.size(); ++i) {
    if (text::EqualsIgnoreCase(w.TreeView.nodes[i].caption, caption)) return static_cast<int>(i);
  }
  return -1;
}

void makeTree(Nimbo& nimbo) {
  Window& w = nimbo.w;
  LetEventsRun(nimbo);
  w.TreeView.nodes.clear();
  for (const sharing::Category& c : sharing::kCategories) {
    w.TreeView.nodes.push_back({c.key, c.caption, c.parent, c.picture, false});
  }
  for (size_t i = 0; i < w.TreeView.nodes.size(); ++i) {
    ui::TreeNode& node = w.TreeView.nodes[i];
    node.expanded = true;
    w.TreeView.selected = static_cast<int>(i);
    if (databank::Query(nimbo.pc.db, w.DatabanksLocator, node.caption).empty()) {
      databank::Set(nimbo.pc.db, w.DatabanksLocator, node.caption,
                    nimbo.pc.db.RunPath + "\\" + node.caption + ".lst");
    }
    LetEventsRun(nimbo);
  }
  w.TreeView.selected = 0;
}

void OnTreeGotFocus(Nimbo& nimbo) { nimbo.w.focus = Focus::kSearchFor; }

void OnTreeClick(Nimbo& nimbo, int node) {
  Window& w = nimbo.w;
  if (node >= 0 && node < static_cast<int>(w.TreeView.nodes.size())) w.TreeView.selected = node;
  w.tSearchFor.text.clear();
  std::string caption = SelectedCaption(w);
  std::string upper = text::Upper(text::Trim(caption));
  if (upper != "SOFTWARE" && upper != "HARDWARE") w.tSearchFor.text = caption;
  w.focus = Focus::kSearchFor;
}

void xRestoreAll(Nimbo& nimbo) {
  Window& w = nimbo.w;
  if (w.LocalView) return;
  // The table is the collection's from the first row on: an item of a running search that a
  // tick files while the rows load would take a row, and be saved as a file of this computer.
  w.LocalView = true;
  for (ResultRow& row : w.Results) row.URL.clear();
  w.CollectionShown = w.Results;
  databank::Store& db = nimbo.pc.db;
  for (int n = 1; n <= kRows - 1; ++n) {
    std::string index = std::to_string(n);
    std::string url = databank::Query(db, w.FileDataDatabank, "FileName" + index);
    if (url.empty()) break;
    w.CollectionChanged = true;
    ResultRow& row = w.Results[n - 1];
    row.URL = url;
    row.Description = databank::Query(db, w.FileDataDatabank, "Describtion" + index);
    messaging::UrlRecord u = messaging::AnalyzeUrl(nimbo.pc.zelk, url);
    row.Source = u.Computer;
    std::optional<platform::FileInfo> info;
    if (!u.Path.empty()) info = nimbo.pc.os.Stat(u.Path);
    if (info && !info->is_folder) {
      row.Modified = dates::DateTimeOf(platform::LocalMomentOf(info->modified_ns));
      row.Size = static_cast<int32_t>(std::min<int64_t>(info->size, INT32_MAX));
    } else {
      row.Size = text::LeadingNumber(databank::Query(db, w.FileDataDatabank, "Size" + index));
      row.Modified = dates::ParseDate(databank::Query(db, w.FileDataDatabank, "Modified" + index));
    }
    w.CollectionShown[n - 1] = row;
    LetEventsRun(nimbo);
    if (!w.LocalView) return;  // a search took the table over meanwhile
  }
  xResultRefresh(nimbo);
}

void xSaveAll(Nimbo& nimbo) {
  Window& w = nimbo.w;
  if (!w.CollectionChanged) return;
  if (!std::equal(w.Results.begin(), w.Results.end(), w.CollectionShown.begin(), SameEntry)) {
    sharing::ChangeCollection(nimbo.pc.db, w.FileDataDatabank, [&w](sharing::Collection& stored) {
      stored.entries = TableOverCollection(w, stored.entries);
      for (sharing::SharedRoot& root : w.DroppedRoots) sharing::RecordRoot(stored, std::move(root));
    });
  }
  w.DroppedRoots.clear();
  w.CollectionShown = w.Results;
  w.CollectionChanged = false;
}

void OnResultsDrop(Nimbo& nimbo, const std::vector<std::string>& dropped) {
  // A drop without files would empty the collection at the next save: it is ignored. Folders
  // have no length to offer and are passed over; the table takes the first 101 files. A file is
  // taken as orv share takes one: a regular file (a link to one will do) with a name the
  // collection's lines can hold.
  std::vector<std::pair<std::string, platform::FileInfo>> files;
  sharing::WalkReport report;
  for (const std::string& path : dropped) {
    std::optional<platform::FileInfo> info = nimbo.pc.os.Stat(path);
    if ((info && info->is_folder) || files.size() >= kRows) continue;
    sharing::WalkFiles(
        nimbo.pc.os, {path},
        [&files](const std::string& file, const platform::FileInfo& file_info) {
          files.emplace_back(file, file_info);
          return true;
        },
        report);
  }
  Window& w = nimbo.w;
  if (!report.problems.empty()) {
    SetFeedback(w, "Not shared: " + text::Join(report.problems, "; "), kRed);
  }
  if (files.empty()) return;
  xRestoreAll(nimbo);
  std::string me = status::RetrieveLocalID(nimbo.pc.status);
  w.CollectionChanged = true;
  for (size_t k = 0; k < files.size(); ++k) {
    ResultRow& row = w.Results[k];
    row.URL = messaging::ComposeUrl(me, files[k].first);
    row.Size = static_cast<int32_t>(std::min<int64_t>(files[k].second.size, INT32_MAX));
    row.Modified = dates::DateTimeOf(platform::LocalMomentOf(files[k].second.modified_ns));
    row.Source = me;
    row.Description = sharing::NewFileDescription(SelectedCaption(w));
  }
  for (size_t r = files.size(); r < kRows; ++r) w.Results[r].URL.clear();
  w.DroppedRoots.insert(w.DroppedRoots.end(), report.roots.begin(), report.roots.end());
  xResultRefresh(nimbo);
}

void OnHelpClick(Nimbo& nimbo) {
  status::Status& st = nimbo.pc.status;
  platform::Desktop& desktop = nimbo.pc.os.desktop();
  if (!status::IsInstalled(st, "KSX")) {
    desktop.ShowMessageBox({"Required software not installed",
                            "To add or remove files from your local search engine, you will "
                            "require a program called Kestrix (KSX), please install the program "
                            "and click there again.",
                            platform::MessageIcon::kWarning, platform::MessageButtons::kOk});
    return;
  }
  if (!status::IsRunning(st, "KSX")) {
    platform::MessageAnswer answer = desktop.ShowMessageBox(
        {"Required software not running",
         "To add or remove files from your local search engine, you can use KSX. Do you want me "
         "to run the program?",
         platform::MessageIcon::kQuestion, platform::MessageButtons::kYesNoCancel});
    if (answer == platform::MessageAnswer::kCancel) return;
    if (answer == platform::MessageAnswer::kYes) status::MakeSureRunning(st, "KSX", 4);
  }
  desktop.ShowMessageBox(
      {"How to add/remove files",
       "In the Kestrix, click the 'New' menu and then 'Organizer'. In the 'Organizer' window "
       "select 'Nimbo' under 'application'. Just below you have a list of categories for your "
       "files and right to that a large box where you can drop your files into.",
       platform::MessageIcon::kInformation, platform::MessageButtons::kOk});
}

void OnAddClick(Nimbo& nimbo) {
  nimbo.pc.os.desktop().ShowMessageBox(
      {"To add a file",
       "To add a file into the collection:\r\n1. Select a category on the left\r\n2. Drop a file "
       "or more into the results box (try between the up and down buttons)\r\n3. You can then "
       "also drop other related files (screenshots, documentation, etc) onto the appropriate "
       "label below.\r\n\r\nWhen adding a file, your search results will clear",
       platform::MessageIcon::kInformation, platform::MessageButtons::kOk});
}

void OnRemoveClick(Nimbo& nimbo) {
  Window& w = nimbo.w;
  databank::Store& db = nimbo.pc.db;
  xSaveAll(nimbo);
  std::string url = w.Results[w.SelectedRow].URL;
  int32_t k = url.empty() ? 0 : databank::FindSerialNumber(db, w.FileDataDatabank, "FileName", url);
  int32_t n = databank::NextSerial(db, w.FileDataDatabank, "FileName") - 1;
  if (k >= 1 && k <= n) {
    // The highest entry moves into the gap; its own keys go.
    for (const char* series : {"Describtion", "Size", "Modified"}) {
      std::string last = series + std::to_string(n);
      if (k != n)
        databank::Set(db, w.FileDataDatabank, series + std::to_string(k),
                      databank::Query(db, w.FileDataDatabank, last));
      databank::RemoveEntry(db, w.FileDataDatabank, last);
    }
    databank::RemoveSerial(db, w.FileDataDatabank, "FileName", url);
  }
  w.LocalView = false;
  xRestoreAll(nimbo);
}

void OnDisplayLocalClick(Nimbo& nimbo) { xRestoreAll(nimbo); }

}  // namespace window
