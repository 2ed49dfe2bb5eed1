// The search service: "Trawlix: Standard, Nimbo, <databank>,<text>" searches one of the three
// databanks that may be searched on this node, and posts the answer, the hits and the completion
// into the searching computer's data variables databank.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {

// The databanks another node may search; any other Pathbook key is refused.
bool SearchableDatabank(const std::string& name);
// The hit lines of a databank for a text (letter case ignored; an empty text matches every line
// of interest): one "FileName<n>=<url>" per matching collection entry, one "<app> path=<path>"
// per matching registered application, the key of each matching system information line.
std::vector<std::string> FindHits(Engine& engine, const std::string& databank,
                                  const std::string& path, const std::string& text);
void Search(Engine& engine, const std::string& requester, const std::string& request);
// Writes a post from another node into this node's data variables: only the entries of that
// node's own answer and the completion entries.
void ApplyPost(Engine& engine, const SpoolMessage& message);

}  // namespace engine
