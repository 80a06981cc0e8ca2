#pragma once
// Where the relay joins the program. The program binds the relay's UDP socket from --relay and
// hands it over here together with the API, on which the relay registers its HTTP routes
// (allocate, join code, join; see PROTOCOL.md).

#include <memory>
#include <string>

#include "server/Api.h"
#include "server/Options.h"

namespace motorua::server {

struct RelaySetup {
  Api& api;
  int udpSocket;        // bound, non-blocking; the relay owns it from here on
  Endpoint udpAddress;  // the bound address, as clients reach it
  std::string secret;   // the program's signing secret, for keys the relay derives
};

class RelayPlugin {
 public:
  virtual ~RelayPlugin() = default;
  /// Called once on SIGTERM before the program ends; stops the relay's threads.
  virtual void stop() = 0;
};

std::unique_ptr<RelayPlugin> installRelay(RelaySetup& setup);

}  // namespace motorua::server
