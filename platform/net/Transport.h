#pragma once
// UDP transport for one device: a listening server or one connection to a server, with a
// reliable ordered channel and an unreliable sequenced one. Internal to platform/net; the
// library under it never shows in this header.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace motorua::net {

struct TransportEvent {
  enum class Kind { Connect, Receive, Disconnect } kind = Kind::Receive;
  std::uint32_t peer = 0;
  std::uint8_t channel = 0;
  std::uint32_t data = 0;               // connect data or disconnect code
  std::span<const std::uint8_t> bytes;  // valid until the next poll
};

/// A relay to tunnel through: its UDP address and this device's credentials there.
struct RelayEndpoint {
  std::string address;
  std::uint16_t port = 0;
  std::string identity;
  std::vector<std::uint8_t> key;
};

/// What a transport sent, by what it carried. The relay's transport sees each of its datagrams
/// and fills every field; a direct one counts datagrams only.
struct SentTraffic {
  std::uint64_t datagrams = 0;
  std::uint64_t headers = 0;     // per-datagram headers
  std::uint64_t acks = 0;        // acknowledgements of what arrived reliably
  std::uint64_t pings = 0;       // keep-alives of a quiet connection
  std::uint64_t reliable = 0;    // reliable messages, command headers and payload, first sends
  std::uint64_t resent = 0;      // reliable messages sent again
  std::uint64_t unreliable = 0;  // unreliable messages, command headers and payload
  std::uint64_t other = 0;       // connecting, disconnecting and settings
  std::uint64_t tunnel = 0;      // bytes to the relay, its framing and encryption included
  std::uint64_t tunnelDatagrams = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  /// Listens on `address` (numeric or a host name) and `port` (0 picks a free one).
  static Result<std::unique_ptr<Transport>> listen(const std::string& address, std::uint16_t port,
                                                   std::size_t maxPeers);
  /// Starts connecting; the Connect event tells when it is up.
  static Result<std::unique_ptr<Transport>> connect(const std::string& address, std::uint16_t port,
                                                    std::uint32_t connectData);

  /// A server whose clients reach it through `relay`, inside an encrypted tunnel.
  static Result<std::unique_ptr<Transport>> listenViaRelay(const RelayEndpoint& relay,
                                                           std::size_t maxPeers);
  /// A client of the host behind `relay`.
  static Result<std::unique_ptr<Transport>> connectViaRelay(const RelayEndpoint& relay,
                                                            std::uint32_t connectData);

  virtual std::uint16_t boundPort() const = 0;
  /// Next event, or false when there is none now.
  virtual bool poll(TransportEvent& out) = 0;
  virtual void send(std::uint32_t peer, std::uint8_t channel, std::span<const std::uint8_t> bytes,
                    bool reliable) = 0;
  /// Ends a connection: at once, or after what is queued for it has gone out.
  virtual void disconnect(std::uint32_t peer, std::uint32_t code, bool now) = 0;
  virtual void flush() = 0;
  virtual std::uint64_t bytesSent() const = 0;
  virtual std::uint64_t bytesReceived() const = 0;
  virtual SentTraffic sentTraffic() const { return {}; }
};

}  // namespace motorua::net
