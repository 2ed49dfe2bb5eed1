// The nodes the engine last found alive, as it keeps them in the cluster nodes folder: a databank
// a node, named as the node, whose INTERNAL FLAG is "EXISTS!" while it lives, beside the folder's
// own markers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "databank/store.h"

namespace status {

// How a node's flag is read: databank::Query where the program's reads show in its log, as the
// window's do, or databank::Peek for a front end that only shows them.
using FlagRead = std::string (*)(databank::Store& db, std::string_view name, std::string_view key);

// The living nodes among `names`, files of `folder`, in the order given.
std::vector<std::string> LivingNodes(databank::Store& db, const std::string& folder,
                                     const std::vector<std::string>& names, FlagRead read);

}  // namespace status
