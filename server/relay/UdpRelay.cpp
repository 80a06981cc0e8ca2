/*
 * Runs a Relay over one UDP socket. A single thread waits in poll(), drains what has arrived into
 * receive() and calls tick() between batches, while outgoing datagrams leave through a sink that
 * writes to the same descriptor. Socket addresses cross that border as plain bytes, so the two
 * converters have to agree on one layout.
 */
#include "server/relay/UdpRelay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

#include "platform/net/Dtls.h"

namespace motorua::relay {

namespace {

constexpr int kPollMs = 50;         // also how soon stop() is noticed
constexpr double kTickEvery = 0.1;  // s between ageing passes

Address toAddress(const sockaddr_storage& s) {
  Address a;
  // The layout is a family byte, two port bytes in network order, then the address: 1+2+4 = 7 for
  // IPv4, 1+2+16 = 19 for IPv6. Another family leaves size at 0.
  a.bytes[0] = std::uint8_t(s.ss_family);
  if (s.ss_family == AF_INET) {
    auto& in = reinterpret_cast<const sockaddr_in&>(s);
    std::memcpy(&a.bytes[1], &in.sin_port, 2);
    std::memcpy(&a.bytes[3], &in.sin_addr, 4);
    a.size = 7;
  } else if (s.ss_family == AF_INET6) {
    auto& in = reinterpret_cast<const sockaddr_in6&>(s);
    std::memcpy(&a.bytes[1], &in.sin6_port, 2);
    std::memcpy(&a.bytes[3], &in.sin6_addr, 16);
    a.size = 19;
  }
  return a;
}

socklen_t toSockaddr(const Address& a, sockaddr_storage& s) {
  std::memset(&s, 0, sizeof s);
  if (a.size == 7 && a.bytes[0] == AF_INET) {
    auto& in = reinterpret_cast<sockaddr_in&>(s);
    in.sin_family = AF_INET;
    std::memcpy(&in.sin_port, &a.bytes[1], 2);
    std::memcpy(&in.sin_addr, &a.bytes[3], 4);
    return sizeof in;
  }
  if (a.size == 19 && a.bytes[0] == AF_INET6) {
    auto& in = reinterpret_cast<sockaddr_in6&>(s);
    in.sin6_family = AF_INET6;
    std::memcpy(&in.sin6_port, &a.bytes[1], 2);
    std::memcpy(&in.sin6_addr, &a.bytes[3], 16);
    return sizeof in;
  }
  // Zero is no valid length here; the sink takes it as a sign to send nothing.
  return 0;
}

double steadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

UdpRelay::UdpRelay(int socket, std::span<const std::uint8_t> secret, RelayStore& store,
                   RelaySettings settings)
    : fd_(socket) {
  int buf = 4 << 20;  // bursts from many rooms at once
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf);
  setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
  relay_ = std::make_unique<Relay>(
      secret, store,
      [fd = fd_](const Address& to, std::span<const std::uint8_t> datagram) {
        sockaddr_storage s;
        if (socklen_t n = toSockaddr(to, s))
          ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&s), n);
      },
      steadyNow, settings);
}

UdpRelay::~UdpRelay() {
  stop();
}

void UdpRelay::start() {
  // A second call must not reach the assignment below: assigning over a joinable std::thread
  // terminates the process.
  if (running_.exchange(true)) return;
  thread_ = std::thread([this] { serve(); });
}

void UdpRelay::stop() {
  // Only the call that flips the flag joins, so the destructor may follow an explicit stop().
  if (!running_.exchange(false)) return;
  if (thread_.joinable()) thread_.join();
}

void UdpRelay::serve() {
  // The spare byte exposes oversized datagrams: recvfrom() cuts them to the buffer, so without it
  // one would look exactly full-sized.
  std::uint8_t buf[net::kDtlsMaxDatagram + 1];
  double lastTick = steadyNow();
  while (running_.load(std::memory_order_relaxed)) {
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, kPollMs);
    // The cap lets ageing and stop() get their turn under a steady flood.
    for (int n = 0; n < 256; ++n) {
      sockaddr_storage from{};
      socklen_t len = sizeof from;
      ssize_t got = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      // An empty queue on the non-blocking socket also ends up here, which is the normal way out.
      if (got < 0) break;
      // Longer than any datagram a link sends: not ours.
      if (std::size_t(got) > net::kDtlsMaxDatagram) continue;
      relay_->receive(toAddress(from), std::span(buf, std::size_t(got)));
    }
    if (double now = steadyNow(); now - lastTick >= kTickEvery) {
      lastTick = now;
      relay_->tick();
    }
  }
}

}  // namespace motorua::relay
