#pragma once
// Where the online services are and how long calls may take: content/services.json, with the
// address and the CA file overridable by MOTORUA_SERVICES_URL and MOTORUA_CA_FILE.

#include <string>

#include "platform/core/Result.h"

namespace motorua {

struct ServicesSettings {
  std::string servicesUrl;     // http(s)://host[:port][/prefix]; its root is the probe's target
  std::string caFile;          // certificates to trust for https; "" for the system's own
  double requestTimeout = 10;  // seconds for a sign-in, lobby or relay call
  double probeTimeout = 8;     // seconds for a connectivity probe
};

/// Reads `<contentRoot>/services.json` and applies the environment's overrides.
Result<ServicesSettings> loadServicesSettings(const std::string& contentRoot);

}  // namespace motorua
