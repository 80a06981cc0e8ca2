#pragma once
// The relay's UDP socket, bound by the program so that its first line can give the address.

#include "platform/core/Result.h"
#include "server/Options.h"

namespace motorua::server {

struct BoundUdp {
  int fd = -1;
  Endpoint address;  // with the port the system picked for port 0
};

/// A non-blocking UDP socket bound to `at` (a numeric IPv4 or IPv6 address, or "localhost").
Result<BoundUdp> bindUdp(const Endpoint& at);

}  // namespace motorua::server
