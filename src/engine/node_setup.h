// Making a prefix a computer of a cluster: the keys of C:\Pathbook, the STATUS entries, the
// program folders with launchers for the registered programs, the system information databank,
// and the node's folder in the cluster spool. Running it again changes nothing that is right.
#pragma once

#include <string>

#include "node/computer.h"

namespace engine {

struct NodeSetup {
  std::string node;        // the computer name: Local ID and spool folder
  std::string spool_host;  // host folder shared by the cluster's nodes on this host; none when
                           // the cluster meets on message servers
  std::string orv_binary;  // host paths of the programs the launchers start
  std::string nimbo_binary;
  std::string kestrix_binary;
};

// The launchers start the programs installed beside `orv_binary`. One that PATH finds under its
// bare name as that very file is named by that name: the computer then follows its installation
// when a package moves or replaces it. Any other (a build folder) is named by its full path, so
// that it runs exactly the programs built there.
void ChooseProgramsBeside(NodeSetup& setup, const std::string& orv_binary,
                          const std::string& path_variable);
void SetUpNode(node::Computer& pc, const NodeSetup& setup);
// The virtual path of the cluster's spool folder (a host folder).
std::string SpoolFolder(platform::Os& os, const std::string& spool_host);

}  // namespace engine
