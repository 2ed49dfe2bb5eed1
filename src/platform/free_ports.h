// TCP ports that nothing listens on at the moment, for servers that are configured now and
// started later (another program may take one in between; the server then fails to start).
#pragma once

#include <string>
#include <vector>

namespace platform {

// `count` distinct ports free on the IPv4 address `host`, as the kernel hands them out.
std::vector<int> FreeTcpPorts(const std::string& host, int count);

}  // namespace platform
