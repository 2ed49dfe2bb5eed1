/*
 * Builds the window's tree of categories and keeps the user's own collection of files, which
 * shares the result table with the search hits. Four numbered series in FileDataDatabank hold the
 * collection: xRestoreAll loads them into w.Results and xSaveAll writes them back, with row i
 * stored under number i + 1. LocalView says that the table holds the collection and turns a second
 * load away; CollectionChanged lets a save do its work. Dropping files fills the table and leaves
 * the writing to a later save, while removing a file edits the databank at once and loads it
 * again.
 */
#include "window/collection.h"

#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/serials.h"
#include "messaging/urls.h"
#include "status/registry.h"
#include "window/categories.h"
#include "window/display.h"

namespace window {
namespace {

const char* const kSeries[] = {"FileName", "Describtion", "Size", "Modified"};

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
  for (const Category& c : kCategories) {
    w.TreeView.nodes.push_back({c.key, c.caption, c.parent, c.picture, false});
  }
  for (size_t i = 0; i < w.TreeView.nodes.size(); ++i) {
    ui::TreeNode& node = w.TreeView.nodes[i];
    node.expanded = true;
    w.TreeView.selected = static_cast<int>(i);
    // A category that already has a databank keeps it; the others get one named after the caption,
    // such as MP3.lst in RunPath.
    if (databank::Query(nimbo.pc.db, w.DatabanksLocator, node.caption).empty()) {
      databank::Set(nimbo.pc.db, w.DatabanksLocator, node.caption,
                    nimbo.pc.db.RunPath + "\\" + node.caption + ".lst");
    }
    LetEventsRun(nimbo);
  }
  // The loop moved the selection through each node; it ends on the first one.
  w.TreeView.selected = 0;
}

void OnTreeGotFocus(Nimbo& nimbo) { nimbo.w.focus = Focus::kSearchFor; }

void OnTreeClick(Nimbo& nimbo, int node) {
  Window& w = nimbo.w;
  // An index outside the tree, such as -1, leaves the selection as it was; the search text is
  // still set from it below.
  if (node >= 0 && node < static_cast<int>(w.TreeView.nodes.size())) w.TreeView.selected = node;
  w.tSearchFor.text.clear();
  std::string caption = SelectedCaption(w);
  std::string upper = text::Upper(text::Trim(caption));
  if (upper != "SOFTWARE" && upper != "HARDWARE") w.tSearchFor.text = caption;
  w.focus = Focus::kSearchFor;
}

void xRestoreAll(Nimbo& nimbo) {
  Window& w = nimbo.w;
  // Rows already loaded may hold changes that are not saved yet, so they are not read over.
  if (w.LocalView) return;
  databank::Store& db = nimbo.pc.db;
  int filled = 0;
  for (int n = 1; n <= kRows - 1; ++n) {
    std::string index = std::to_string(n);
    std::string url = databank::Query(db, w.FileDataDatabank, "FileName" + index);
    // The first number without a FileName ends the load: with 1, 2 and 4 stored, two rows are
    // filled. The series has to be kept without gaps, which OnRemoveClick does by moving the
    // highest entry.
    if (url.empty()) break;
    w.CollectionChanged = true;
    ResultRow& row = w.Results[n - 1];
    row.URL = url;
    row.Description = databank::Query(db, w.FileDataDatabank, "Describtion" + index);
    messaging::UrlRecord u = messaging::AnalyzeUrl(nimbo.pc.zelk, url);
    row.Source = u.Computer;
    std::optional<platform::FileInfo> info;
    if (!u.Path.empty()) info = nimbo.pc.os.Stat(u.Path);
    // A file that is there gives its present size and date; otherwise the stored ones are shown. A
    // size beyond int32_t is capped, so 3 GB shows as 2147483647.
    if (info && !info->is_folder) {
      row.Modified = DateTimeOf(platform::LocalMomentOf(info->modified_ns));
      row.Size = static_cast<int32_t>(std::min<int64_t>(info->size, INT32_MAX));
    } else {
      row.Size = text::LeadingNumber(databank::Query(db, w.FileDataDatabank, "Size" + index));
      row.Modified = ParseDate(databank::Query(db, w.FileDataDatabank, "Modified" + index));
    }
    filled = n;
    LetEventsRun(nimbo);
  }
  // An empty URL is what marks a row as unused, so the other fields can stay.
  for (int r = filled; r < kRows; ++r) w.Results[r].URL.clear();
  w.LocalView = true;
  xResultRefresh(nimbo);
}

void xSaveAll(Nimbo& nimbo) {
  Window& w = nimbo.w;
  if (!w.CollectionChanged) return;
  databank::Store& db = nimbo.pc.db;
  // Old numbers go first: when five files shrink to three, writing alone would leave 4 and 5 in
  // the databank.
  for (const char* series : kSeries) databank::RemoveAllSerials(db, w.FileDataDatabank, series);
  for (int i = 0; i < kRows; ++i) {
    const ResultRow& row = w.Results[i];
    if (row.URL.empty()) continue;
    std::string n = std::to_string(i + 1);
    databank::Set(db, w.FileDataDatabank, "FileName" + n, row.URL);
    databank::Set(db, w.FileDataDatabank, "Describtion" + n, row.Description);
    databank::Set(db, w.FileDataDatabank, "Size" + n, std::to_string(row.Size));
    databank::Set(db, w.FileDataDatabank, "Modified" + n,
                  row.Modified ? SystemDateText(*row.Modified) : std::string{});
  }
  w.CollectionChanged = false;
}

void OnResultsDrop(Nimbo& nimbo, const std::vector<std::string>& dropped) {
  // A drop without files would empty the collection at the next save: it is ignored. Folders
  // have no length to offer and are passed over; the table takes the first 101 files.
  std::vector<std::pair<std::string, platform::FileInfo>> files;
  for (const std::string& path : dropped) {
    std::optional<platform::FileInfo> info = nimbo.pc.os.Stat(path);
    if (info && !info->is_folder && files.size() < kRows) files.emplace_back(path, *info);
  }
  if (files.empty()) return;
  Window& w = nimbo.w;
  // Leaves LocalView set, so a later restore does not load the stored collection over the dropped
  // rows.
  xRestoreAll(nimbo);
  std::string me = status::RetrieveLocalID(nimbo.pc.status);
  w.CollectionChanged = true;
  for (size_t k = 0; k < files.size(); ++k) {
    ResultRow& row = w.Results[k];
    row.URL = "orv://" + me + "/" + files[k].first;
    row.Size = static_cast<int32_t>(std::min<int64_t>(files[k].second.size, INT32_MAX));
    row.Modified = DateTimeOf(platform::LocalMomentOf(files[k].second.modified_ns));
    row.Source = me;
    row.Description = NewFileDescription(SelectedCaption(w));
  }
  for (size_t r = files.size(); r < kRows; ++r) w.Results[r].URL.clear();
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
    // Cancel ends here, while No still goes on to the instructions.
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
  // Changes still in the table are written first, because the number of the file is looked up in
  // the databank.
  xSaveAll(nimbo);
  std::string url = w.Results[w.SelectedRow].URL;
  int32_t k = url.empty() ? 0 : databank::FindSerialNumber(db, w.FileDataDatabank, "FileName", url);
  int32_t n = databank::NextSerial(db, w.FileDataDatabank, "FileName") - 1;
  // With k = 2 and n = 5, Describtion5, Size5 and Modified5 are copied to number 2 and then
  // removed. With k = n there is nothing to copy. An empty URL gives k = 0 and leaves the databank
  // as it is.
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
  // xRestoreAll returns at once while LocalView is set, and the table would go on showing the
  // removed file.
  w.LocalView = false;
  xRestoreAll(nimbo);
}

void OnDisplayLocalClick(Nimbo& nimbo) { xRestoreAll(nimbo); }

}  // namespace window
