// The Organizer: the table of the files this computer shares, and what the user does with it. It
// adds files and whole folders, takes rows out, changes a description and measures the files
// again. After each action the table is read again from the collection, and `report` says what
// the action did.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kestrix/kestrix.h"

namespace kestrix {

void ShowShared(Kestrix& kestrix);
// The category whose description new files take; false when there is none of that caption.
bool ChooseCategory(Kestrix& kestrix, const std::string& caption);
std::string NewFilesDescription(const Kestrix& kestrix);
// Files and folders (virtual paths); the progress callback stops the walk by giving false.
void AddFiles(Kestrix& kestrix, const std::vector<std::string>& paths,
              const std::function<bool(const sharing::AddProgress&)>& progress = {});
// Rows named by their numbers in the table.
void RemoveFiles(Kestrix& kestrix, const std::vector<int>& numbers);
// Nothing when no row has the number.
const sharing::SharedFile* FindFile(const Kestrix& kestrix, int number);
void DescribeFile(Kestrix& kestrix, int number, const std::string& description);
void RescanFiles(Kestrix& kestrix);

// A row of the table as it is shown.
struct FileCells {
  std::string name;
  std::string folder;
  std::string description;
  std::string size;
  std::string modified;
};
FileCells CellsOf(const sharing::SharedFile& file);

}  // namespace kestrix
