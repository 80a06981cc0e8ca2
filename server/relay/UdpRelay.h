#pragma once
// The relay on a bound UDP socket, served by its own thread. The socket stays its owner's.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

#include "server/relay/Relay.h"

namespace motorua::relay {

class UdpRelay {
 public:
  /// Serves `socket` (bound, non-blocking) from start() on.
  UdpRelay(int socket, std::span<const std::uint8_t> secret, RelayStore& store,
           RelaySettings settings = {});
  ~UdpRelay();
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  void start();
  void stop();
  Relay& relay() { return *relay_; }

 private:
  void serve();

  int fd_ = -1;
  std::unique_ptr<Relay> relay_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace motorua::relay
