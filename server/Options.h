#pragma once
// The program's command line: what it binds, its certificate and its secret file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace motorua::server {

/// A host and port as given on the command line ("127.0.0.1:0", "[::1]:8080").
struct Endpoint {
  std::string host;
  std::uint16_t port = 0;
  /// "host:port", with brackets around an IPv6 host.
  std::string text() const;
};

std::optional<Endpoint> parseEndpoint(std::string_view text);

struct Options {
  Endpoint http{"127.0.0.1", 7780};
  Endpoint relay{"127.0.0.1", 7781};
  std::string certFile, keyFile;  // both or neither: HTTPS
  std::string secretFile = "motorua-services.secret";
  double roomHideAfter = 30;           // seconds without a heartbeat before a room leaves queries
  double roomDeleteAfter = 300;        // seconds without a heartbeat before a room is deleted
  int signInsPerMinute = 120;          // per client address
  int accessTokenSeconds = 24 * 3600;  // longer than any session; renewed with the credential
  std::vector<std::string> adsFail;    // ad formats answered with no fill ("all": every one)
  double adsDelay = 0;                 // seconds every ad request waits before its answer
  std::string adsGeography = "other";  // the consent geography told to devices: "eea" or "other"
  bool help = false;
};

/// Parses the arguments after the program name; the error names the offending flag.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

}  // namespace motorua::server
