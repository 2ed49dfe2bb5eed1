/*
 * Draws ports by binding sockets to port 0, where the kernel picks a free port and getsockname
 * tells which; a count of zero or less gives an empty list.
 */
#include "platform/free_ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::vector<int> FreeTcpPorts(const std::string& host, int count) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    // inet_pton gives 0 for malformed text without setting errno, which Fail turns into the
    // exception.
    errno = EINVAL;
    Fail("cannot use the address " + host);
  }
  // All sockets stay bound until every port is drawn, so no port is handed out twice.
  std::vector<int> sockets;
  std::vector<int> ports;
  auto close_all = [&] {
    for (int s : sockets) ::close(s);
  };
  for (int i = 0; i < count; ++i) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
      close_all();
      Fail("cannot open a socket");
    }
    sockets.push_back(s);
    // getsockname has written the previous port into the address; without the reset the next bind
    // would ask for that same port and fail.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      int error = errno;
      close_all();
      errno = error;
      Fail("cannot find a free port on " + host);
    }
    ports.push_back(ntohs(address.sin_port));
  }
  close_all();
  return ports;
}

}  // namespace platform
