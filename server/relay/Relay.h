#pragma once
// The relay: allocations a host opens for its clients, join codes, and the forwarding of
// tunnelled datagrams between the host and the clients of one allocation. It owns no socket:
// datagrams come in through receive() and go out through the sink, so tests and the UDP
// server drive the same code. All calls may come from any thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/RelayProtocol.h"
#include "server/relay/RelayStore.h"

namespace motorua::net {
class DtlsServer;
class DtlsLink;
}  // namespace motorua::net

namespace motorua::relay {

struct RelaySettings {
  double idleTimeout = 10;      // s without a message before a link is dropped
  double hostGoneTimeout = 4;   // s after the host's link ended before its allocation ends
  double bindTimeout = 60;      // s a new allocation waits for its host's link
  double handshakeTimeout = 5;  // s for a link's handshake to finish
  double joinLifetime = 60;     // s a join's credential waits for its link
  int maxClients = 16;          // largest allocation, in clients
  std::size_t maxAllocations = 4096;
  std::size_t maxAllocationsPerPlayer = 8;
  std::size_t maxLinks = 16384;  // links at once, handshakes included
};

/// A UDP source or destination as plain bytes (family, port, address), socket-agnostic.
struct Address {
  std::array<std::uint8_t, 19> bytes{};
  std::uint8_t size = 0;
  std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
  bool operator==(const Address& o) const {
    return size == o.size && std::equal(bytes.begin(), bytes.begin() + size, o.bytes.begin());
  }
};

struct AddressHash {
  std::size_t operator()(const Address& a) const;
};

/// What a host or a joining client connects with.
struct RelayGrant {
  std::string allocationId;
  std::string identity;           // the link's pre-shared-key identity, naming its peer
  std::vector<std::uint8_t> key;  // the pre-shared key
  std::string hostIdentity;       // the host's identity
  int maxClients = 0;
};

enum class RelayFailure {
  None,
  BadRequest,          // an argument outside what the call accepts
  AllocationNotFound,  // gone, or not the caller's
  JoinCodeNotFound,    // no live allocation has the code
  AllocationFull,      // every client place is bound
  Busy,                // too many allocations open, for the caller or in all
};

/// A value, or why there is none with a message for people (never a code or a key).
template <class T>
struct RelayResult {
  RelayResult(T v) : value(std::move(v)) {}
  RelayResult(RelayFailure f, std::string m) : failure(f), message(std::move(m)) {}
  bool ok() const { return value.has_value(); }
  const std::string& error() const { return message; }

  std::optional<T> value;
  RelayFailure failure = RelayFailure::None;
  std::string message;
};

class Relay {
 public:
  using Clock = std::function<double()>;  // s, steady
  /// Puts one datagram on the wire.
  using Sink = std::function<void(const Address& to, std::span<const std::uint8_t> datagram)>;

  /// `secret` (at least 32 bytes) derives every key, join code and cookie.
  Relay(std::span<const std::uint8_t> secret, RelayStore& store, Sink sink, Clock clock,
        RelaySettings settings = {});
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Host calls; their messages never speak of joining.
  RelayResult<RelayGrant> allocate(const std::string& playerId, int maxClients);
  RelayResult<std::string> joinCode(const std::string& playerId, const std::string& allocationId);
  // The client call; its failures say "join".
  RelayResult<RelayGrant> join(const std::string& playerId, const std::string& code);
  const RelaySettings& settings() const { return settings_; }

  void receive(const Address& from, std::span<const std::uint8_t> datagram);
  /// Ages links and allocations; call it a few times a second.
  void tick();

  struct Counters {
    std::uint64_t forwarded = 0;  // messages passed from one peer to another
    std::uint64_t dropped = 0;    // messages with nowhere to go or no right to go there
    std::size_t links = 0;        // handshaking or bound
    std::size_t allocations = 0;  // served here
  };
  Counters counters() const;

 private:
  struct Link;
  struct Live;

  bool keyFor(std::string_view identity, std::vector<std::uint8_t>& key);
  /// Files a link that finished its handshake under its allocation; false when it was refused.
  bool bind(Link& l);
  void handle(Link& l, std::span<const std::uint8_t> message);
  void deliver(Link& to, net::relay::Kind kind, std::uint16_t peer,
               std::span<const std::uint8_t> payload);
  void flush(Link& l);
  void drop(const Address& at, bool notify);
  void end(const std::string& allocationId);
  std::vector<std::uint8_t> derive(std::string_view label, std::string_view what) const;
  std::string codeOf(const std::string& allocationId) const;
  std::string codeDigest(const std::string& code) const;
  RelayGrant grant(const Live& a, std::uint16_t peer) const;

  std::vector<std::uint8_t> secret_;
  RelayStore& store_;
  Sink sink_;
  Clock clock_;
  RelaySettings settings_;
  std::unique_ptr<net::DtlsServer> dtls_;
  mutable std::mutex mutex_;
  std::unordered_map<Address, std::unique_ptr<Link>, AddressHash> links_;
  std::unordered_map<std::string, std::unique_ptr<Live>> live_;
  Counters counters_;
  // Reused for every message: what came in, and what goes out.
  std::vector<std::uint8_t> in_;
  std::vector<std::uint8_t> out_;
};

}  // namespace motorua::relay
