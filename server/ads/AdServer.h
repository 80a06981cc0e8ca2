#pragma once
// Test ads: the creatives the game's ads SDK shows, one request at a time. For tests it can be
// told to answer some formats with no fill and to delay every answer; it also tells devices
// which consent geography they are in.

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "server/Api.h"

namespace motorua::server {

struct AdServerOptions {
  std::vector<std::string> failFormats;  // "all" or format names answered with no fill
  double delaySeconds = 0;
  std::string geography = "other";  // "eea" or "other"
};

class AdServer {
 public:
  explicit AdServer(AdServerOptions options);
  void registerRoutes(Api& api);
  /// The answer to one ad request body (ApiError on a refused one).
  Json request(const Json& body);

 private:
  bool failing(const std::string& format) const;
  AdServerOptions options_;
  std::atomic<std::uint64_t> served_{0};
};

}  // namespace motorua::server
