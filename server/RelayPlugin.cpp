#include "server/RelayPlugin.h"

namespace motorua::server {

std::unique_ptr<RelayPlugin> installRelay(RelaySetup&) {
  return nullptr;
}

}  // namespace motorua::server
