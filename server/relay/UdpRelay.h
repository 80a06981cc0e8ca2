#pragma once
// The relay on a UDP socket, served by its own thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "platform/core/Result.h"
#include "server/relay/Relay.h"

namespace motorua::relay {

class UdpRelay {
 public:
  /// Binds `host`:`port` (0 picks a free port); serving starts with start().
  static Result<std::unique_ptr<UdpRelay>> bind(const std::string& host, int port,
                                                std::span<const std::uint8_t> secret,
                                                RelayStore& store, RelaySettings settings = {});
  ~UdpRelay();
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  void start();
  void stop();
  Relay& relay() { return *relay_; }
  /// The bound address as "HOST:PORT" (IPv6 in brackets).
  std::string boundAddress() const;
  const std::string& boundHost() const { return host_; }
  int boundPort() const { return port_; }

 private:
  UdpRelay() = default;
  void serve();

  int fd_ = -1;
  std::string host_;
  int port_ = 0;
  std::unique_ptr<Relay> relay_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace motorua::relay
