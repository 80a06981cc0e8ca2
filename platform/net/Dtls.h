#pragma once
// DTLS 1.2 with pre-shared keys over datagrams the caller carries: the relay's tunnel. The
// caller moves datagrams between the wire and a link; the link turns them into plaintext
// messages. No OpenSSL type shows here.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace motorua::net {

/// Largest datagram a link puts on the wire; tunnelled messages stay below it with room for
/// the record's header and tag.
inline constexpr std::size_t kDtlsMaxDatagram = 1400;
inline constexpr std::size_t kDtlsMaxPlaintext = kDtlsMaxDatagram - 64;
inline constexpr std::size_t kDtlsKeySize = 32;

/// One association, client or server side.
class DtlsLink {
 public:
  ~DtlsLink();
  DtlsLink(const DtlsLink&) = delete;
  DtlsLink& operator=(const DtlsLink&) = delete;

  /// A client that proves `key` under `identity`; its first flight is ready at once.
  static std::unique_ptr<DtlsLink> client(std::string identity, std::span<const std::uint8_t> key);

  /// Feeds one datagram from the other side; false when it broke the association.
  bool receive(std::span<const std::uint8_t> datagram);
  /// The next plaintext message into `out`; its size, or 0 when there is none.
  std::size_t read(std::span<std::uint8_t> out);
  /// Encrypts one message (at most kDtlsMaxPlaintext bytes) once the handshake is done.
  bool send(std::span<const std::uint8_t> message);
  /// The next datagram to put on the wire into `out`; its size, or 0 when there is none.
  std::size_t takeDatagram(std::span<std::uint8_t> out);
  /// Resends a lost handshake flight when its timer ran out; call it now and then.
  void tick();
  /// Tells the other side the association ends.
  void close();

  bool connected() const;
  bool failed() const;
  /// The identity the client proved (server side, once connected).
  const std::string& identity() const;

  struct Impl;

 private:
  explicit DtlsLink(std::unique_ptr<Impl> impl);
  friend class DtlsServer;
  std::unique_ptr<Impl> impl_;
};

/// The server side: a stateless cookie exchange answers every first hello, so a spoofed
/// source costs a reply and no memory; a hello that returns the cookie gets a link.
class DtlsServer {
 public:
  /// Fills `key` for a known identity; false refuses it.
  using KeyLookup = std::function<bool(std::string_view identity, std::vector<std::uint8_t>& key)>;

  DtlsServer(std::span<const std::uint8_t> cookieSecret, KeyLookup lookup);
  ~DtlsServer();
  DtlsServer(const DtlsServer&) = delete;
  DtlsServer& operator=(const DtlsServer&) = delete;

  struct Accepted {
    std::size_t replySize = 0;       // a cookie challenge written into the reply buffer
    std::unique_ptr<DtlsLink> link;  // set when the hello carried a valid cookie
  };
  /// Handles a datagram from `source` (its address bytes), which has no link yet. `now` (s)
  /// ages the cookies.
  Accepted accept(std::span<const std::uint8_t> source, std::span<const std::uint8_t> datagram,
                  double now, std::span<std::uint8_t> reply);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace motorua::net
