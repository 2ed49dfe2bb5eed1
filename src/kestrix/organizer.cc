#include "kestrix/organizer.h"

#include "base/text.h"
#include "sharing/categories.h"

namespace kestrix {

void ShowShared(Kestrix& kestrix) { kestrix.organizer.files = sharing::ListShared(kestrix.pc); }

bool ChooseCategory(Kestrix& kestrix, const std::string& caption) {
  for (const sharing::Category& category : sharing::kCategories) {
    if (text::EqualsIgnoreCase(category.caption, text::Trim(caption))) {
      kestrix.organizer.category = category.caption;
      return true;
    }
  }
  return false;
}

std::string NewFilesDescription(const Kestrix& kestrix) {
  return sharing::NewFileDescription(kestrix.organizer.category);
}

void AddFiles(Kestrix& kestrix, const std::vector<std::string>& paths,
              const std::function<bool(const sharing::AddProgress&)>& progress) {
  // Without a category chosen, each file is described by the category its type suggests.
  std::string chosen = NewFilesDescription(kestrix);
  bool by_type = kestrix.organizer.category == "Other";
  sharing::AddOutcome outcome = sharing::AddShared(
      kestrix.pc, paths,
      [&](const std::string& path) {
        return by_type ? sharing::NewFileDescription(sharing::CategoryOfFileName(path)) : chosen;
      },
      progress);
  std::string report = "Added " + text::CountOf(outcome.added, "file");
  if (outcome.already_shared > 0)
    report += ", " + std::to_string(outcome.already_shared) + " already shared";
  if (outcome.skipped > 0) report += ", " + std::to_string(outcome.skipped) + " skipped";
  if (outcome.refused > 0) report += ", " + std::to_string(outcome.refused) + " refused";
  if (outcome.cancelled) report += "; cancelled";
  if (!outcome.problems.empty()) report += "; " + text::Join(outcome.problems, "; ");
  kestrix.organizer.report = report;
  ShowShared(kestrix);
}

void RemoveFiles(Kestrix& kestrix, const std::vector<int>& numbers) {
  // Named by their URLs: the numbers of the later rows change as the rows close up.
  std::vector<std::string> urls;
  for (int number : numbers) {
    if (const sharing::SharedFile* file = FindFile(kestrix, number)) urls.push_back(file->url);
  }
  int removed = urls.empty() ? 0 : sharing::RemoveShared(kestrix.pc, urls);
  kestrix.organizer.report = "Removed " + text::CountOf(removed, "file");
  ShowShared(kestrix);
}

const sharing::SharedFile* FindFile(const Kestrix& kestrix, int number) {
  for (const sharing::SharedFile& file : kestrix.organizer.files) {
    if (file.number == number) return &file;
  }
  return nullptr;
}

void DescribeFile(Kestrix& kestrix, int number, const std::string& description) {
  if (!FindFile(kestrix, number)) return;  // a row that went meanwhile
  sharing::DescribeShared(kestrix.pc, number, description);
  ShowShared(kestrix);
}

void RescanFiles(Kestrix& kestrix) {
  sharing::RescanOutcome outcome = sharing::RescanShared(kestrix.pc);
  kestrix.organizer.report = "Rescanned: " + text::CountOf(outcome.updated, "file") + " changed, " +
                             std::to_string(outcome.missing) + " missing";
  ShowShared(kestrix);
}

FileCells CellsOf(const sharing::SharedFile& file) {
  size_t slash = file.path.find_last_of("\\/");
  FileCells cells;
  cells.name = slash == std::string::npos ? file.path : file.path.substr(slash + 1);
  cells.folder = slash == std::string::npos ? std::string{} : file.path.substr(0, slash);
  cells.description = file.description;
  cells.size = std::to_string(file.size);
  cells.modified = file.missing ? "missing" : file.modified;
  return cells;
}

}  // namespace kestrix
