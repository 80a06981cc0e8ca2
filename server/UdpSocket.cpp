/*
 * Resolves the requested address, binds a non-blocking UDP socket to the first result that accepts
 * it, and reports the address the system really gave. When every candidate fails, the error
 * carries the reason of the last one. On success the open descriptor passes to the caller.
 */
#include "server/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace motorua::server {

Result<BoundUdp> bindUdp(const Endpoint& at) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  // AI_NUMERICSERV: the port is already a number, so no service name is looked up.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string port = std::to_string(at.port);
  if (int rc = getaddrinfo(at.host.c_str(), port.c_str(), &hints, &found); rc != 0)
    return Error{"--relay " + at.text() + ": " + gai_strerror(rc)};
  std::string why = "no address";
  for (addrinfo* a = found; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      why = std::strerror(errno);
      continue;
    }
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0) {
      why = std::strerror(errno);
      ::close(fd);
      continue;
    }
    // Read back from the socket because port 0 lets the system choose; sockaddr_storage has room
    // for either family.
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    char host[INET6_ADDRSTRLEN] = {};
    std::uint16_t boundPort = 0;
    if (bound.ss_family == AF_INET6) {
      auto* s = reinterpret_cast<sockaddr_in6*>(&bound);
      inet_ntop(AF_INET6, &s->sin6_addr, host, sizeof host);
      boundPort = ntohs(s->sin6_port);
    } else {
      auto* s = reinterpret_cast<sockaddr_in*>(&bound);
      inet_ntop(AF_INET, &s->sin_addr, host, sizeof host);
      boundPort = ntohs(s->sin_port);
    }
    // `a` points into this list, so it is freed only once the candidate is done with.
    freeaddrinfo(found);
    return BoundUdp{fd, Endpoint{host, boundPort}};
  }
  freeaddrinfo(found);
  return Error{"--relay " + at.text() + ": cannot bind: " + why};
}

}  // namespace motorua::server
