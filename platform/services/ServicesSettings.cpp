/*
 * Builds the settings in layers: the struct's defaults, then the file's entries, then the
 * environment. The first problem ends the load with an Error that says what was wrong.
 */
#include "platform/services/ServicesSettings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/App.h"

namespace motorua {

Result<ServicesSettings> loadServicesSettings(const std::string& contentRoot) {
  const std::string path = contentRoot + "/services.json";
  std::ifstream in(path);
  if (!in) return Error{path + ": missing"};
  // With exceptions turned off, a syntax error comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Error{path + ": not a JSON object"};
  ServicesSettings s;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const auto& v = it.value();
    bool ok = true;
    if (key == "servicesUrl" || key == "caFile") {
      ok = v.is_string();
      if (ok) (key == "servicesUrl" ? s.servicesUrl : s.caFile) = v.get<std::string>();
    } else if (key == "requestTimeout" || key == "probeTimeout") {
      // The order matters: get<double>() would throw on a value that is not a number.
      ok = v.is_number() && v.get<double>() > 0 && v.get<double>() <= 120;
      if (ok) (key == "requestTimeout" ? s.requestTimeout : s.probeTimeout) = v.get<double>();
    } else {
      return Error{path + ": unknown entry \"" + key + "\""};
    }
    if (!ok) return Error{path + ": bad value for \"" + key + "\""};
  }
  // Overrides come before the address check, so an address from the environment has to pass it
  // too. An empty variable counts as unset.
  if (const char* url = std::getenv("MOTORUA_SERVICES_URL"); url && *url) s.servicesUrl = url;
  if (const char* ca = std::getenv("MOTORUA_CA_FILE"); ca && *ca) s.caFile = ca;
  if (!isWebAddress(s.servicesUrl))
    return Error{"the services address \"" + s.servicesUrl + "\" is not an http(s) address"};
  return s;
}

}  // namespace motorua
