#include "platform/net/Transport.h"

#include <algorithm>
#include <mutex>

#include "platform/net/EnetTransport.h"

namespace motorua::net {

bool initEnet() {
  static std::once_flag once;
  static bool ok = false;
  // Left initialised for the life of the process; several Worlds share it.
  std::call_once(once, [] { ok = enet_initialize() == 0; });
  return ok;
}

bool resolve(const std::string& address, std::uint16_t port, ENetAddress& out) {
  out.port = port;
  if (address.empty() || address == "0.0.0.0") {
    out.host = ENET_HOST_ANY;
    return true;
  }
  if (enet_address_set_host_ip(&out, address.c_str()) == 0) return true;
  return enet_address_set_host(&out, address.c_str()) == 0;
}

Result<std::unique_ptr<Transport>> Transport::listen(const std::string& address, std::uint16_t port,
                                                     std::size_t maxPeers) {
  if (!initEnet()) return Error{"the UDP transport could not start"};
  ENetAddress a{};
  if (!resolve(address, port, a)) return Error{"unknown address '" + address + "'"};
  ENetHost* h = enet_host_create(&a, maxPeers, wire::kChannelCount, 0, 0);
  if (!h)
    return Error{"could not listen on " + address + ":" + std::to_string(port) +
                 " (the port may be in use)"};
  // One address never holds every slot, so a flood of connects from it leaves room for others.
  h->duplicatePeers = std::max<size_t>(2, maxPeers / 2);
  return std::unique_ptr<Transport>(new EnetTransport(h, true));
}

Result<std::unique_ptr<Transport>> Transport::connect(const std::string& address,
                                                      std::uint16_t port,
                                                      std::uint32_t connectData) {
  if (!initEnet()) return Error{"the UDP transport could not start"};
  ENetAddress a{};
  if (!resolve(address, port, a) || a.host == ENET_HOST_ANY || port == 0)
    return Error{"unknown address '" + address + ":" + std::to_string(port) + "'"};
  ENetHost* h = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
  if (!h) return Error{"could not open a UDP socket"};
  auto t = std::make_unique<EnetTransport>(h, false);
  if (!enet_host_connect(h, &a, wire::kChannelCount, connectData))
    return Error{"could not start connecting to " + address};
  return std::unique_ptr<Transport>(std::move(t));
}

}  // namespace motorua::net
