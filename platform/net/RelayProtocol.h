#pragma once
// Messages inside the relay's tunnel: one kind byte, a peer number (big-endian), then the
// payload. A host addresses a client by its peer number and hears from it under the same;
// clients talk to the host only, peer 0.

#include <cstddef>
#include <cstdint>

namespace motorua::net::relay {

enum class Kind : std::uint8_t {
  Data = 1,      // a datagram for (or from) the named peer
  Ping = 2,      // keeps an otherwise quiet link alive
  PeerLeft = 3,  // to a host: the named client's link ended
};

inline constexpr std::size_t kHeaderSize = 3;
inline constexpr std::uint16_t kHostPeer = 0;
inline constexpr double kPingInterval = 1.0;  // s between keepalives of a quiet link

inline void writeHeader(std::uint8_t* out, Kind kind, std::uint16_t peer) {
  out[0] = std::uint8_t(kind);
  out[1] = std::uint8_t(peer >> 8);
  out[2] = std::uint8_t(peer & 0xff);
}

inline std::uint16_t peerOf(const std::uint8_t* header) {
  return std::uint16_t((header[1] << 8) | header[2]);
}

}  // namespace motorua::net::relay
