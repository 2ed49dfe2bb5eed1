// The category tree, which chooses what a search covers and starts its text, and the local
// collection: the files this computer offers to the others, shown and edited in the result table.
#pragma once

#include <string>
#include <vector>

#include "nimbo/nimbo.h"

namespace window {

void makeTree(Nimbo& nimbo);
void OnTreeClick(Nimbo& nimbo, int node);
void OnTreeGotFocus(Nimbo& nimbo);
void xRestoreAll(Nimbo& nimbo);
void xSaveAll(Nimbo& nimbo);
// Files (virtual paths) dropped on the result frame become the table's rows.
void OnResultsDrop(Nimbo& nimbo, const std::vector<std::string>& paths);
void OnHelpClick(Nimbo& nimbo);
void OnAddClick(Nimbo& nimbo);
void OnRemoveClick(Nimbo& nimbo);
void OnDisplayLocalClick(Nimbo& nimbo);

// The caption of the category selected in the tree ("ORV network" before the tree is built).
std::string SelectedCaption(const Window& w);
// The index of the tree node with this caption (letter case ignored); -1 when none has it.
int TreeNodeByCaption(const Window& w, const std::string& caption);

}  // namespace window
