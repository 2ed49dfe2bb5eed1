// The transfers of this computer as the transfer service records them: files coming from other
// computers and going to them, how far each has come, and how to stop or repeat one. Also the
// texts that other computers addressed to the user here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "node/computer.h"

namespace transfers {

struct Transfer {
  std::string id;
  std::string url;  // where the file comes from
  std::string to;   // where it goes
  std::string state;
  int64_t size = -1;  // -1 until it is known
  int64_t bytes = 0;
  bool upload = false;
};

std::vector<Transfer> ListTransfers(node::Computer& pc);  // newest first
// Each gives whether the request was taken: a transfer that has ended cannot be cancelled, and
// only one that failed can be tried again.
bool RequestCancel(node::Computer& pc, const std::string& id);
bool RequestRetry(node::Computer& pc, const std::string& id);

struct UserMessage {
  std::string from;
  std::string text;
  std::string received;
};

std::vector<UserMessage> UserMessages(node::Computer& pc);

}  // namespace transfers
