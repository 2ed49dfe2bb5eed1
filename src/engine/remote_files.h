// Uploads, deletions and directory listings that one node asks of another. A node allows them
// only inside the one folder it shares for that (Pathbook key "ORVC Shared folder"); without it,
// or for any path outside it, the request is refused. The answer is recorded with the asking
// node's transfers, like a download.
//
// An upload travels as a download the other way: the receiving node pulls the file in chunks,
// naming the upload's number and token, which grant it that one file for as long as the upload
// is under way; so an upload has no size cap either, and resumes the same way.
#pragma once

#include <string>

#include "engine/engine.h"

namespace engine {

// Whether a plain absolute path lies inside the shared folder (letter case ignored).
bool InsideSharedFolder(const std::string& path, const std::string& shared);
// Carries an upload ("Copy" without FromName), "Delete" or "Call_Directory" from the ZELK folder.
void RequestRemote(Engine& engine, const std::string& action, const std::string& to_node,
                   const std::string& from_path, const std::string& to_path);
// Serves a "store", "delete" or "list" message of another node.
void ServeRemote(Engine& engine, const SpoolMessage& message);
// Ends the uploads of this node that a program cancelled; the node that pulls one is told, and
// drops what it holds. In its first round it takes up the uploads an earlier run left under way.
bool EndCancelledUploads(Engine& engine);

}  // namespace engine
