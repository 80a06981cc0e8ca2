/*
 * Puts the UDP relay behind the HTTP API: signed-in players create an allocation, fetch its join
 * code or join with one, and receive the address and key to connect with. Handlers check the JSON,
 * call the relay and pass its result through valueOf, which turns a failure into an ApiError for
 * the route wrapper to answer. The handlers keep pointers into the plugin object, so it must
 * outlive request handling.
 */
#include "server/RelayPlugin.h"

#include "server/Crypto.h"
#include "server/relay/UdpRelay.h"

namespace motorua::server {

namespace {

ApiError failureOf(const std::string& message, relay::RelayFailure f) {
  switch (f) {
    case relay::RelayFailure::AllocationNotFound:
      return ApiError(404, "allocation_not_found", message);
    case relay::RelayFailure::JoinCodeNotFound:
      return ApiError(404, "join_code_not_found", message);
    case relay::RelayFailure::AllocationFull:
      return ApiError(409, "allocation_full", message);
    case relay::RelayFailure::Busy:
      return ApiError(503, "relay_busy", message);
    // Failures without a case of their own are answered as a 400.
    default:
      return badRequest(message);
  }
}

// Returns a reference into the result, not a copy, so the result must live as long as the
// reference is used. A temporary lasts only to the end of its full expression.
template <class T>
const T& valueOf(const relay::RelayResult<T>& r) {
  if (!r.ok()) throw failureOf(r.message, r.failure);
  return *r.value;
}

std::string bytesOf(const std::vector<std::uint8_t>& b) {
  return std::string(b.begin(), b.end());
}

class BuiltInRelay final : public RelayPlugin {
 public:
  explicit BuiltInRelay(RelaySetup& s)
      // Its own key, so nothing the relay derives can be mistaken for a token's signature.
      : secret_(hmacSha256(s.secret, "motorua relay")),
        udp_(s.udpSocket,
             std::span(reinterpret_cast<const std::uint8_t*>(secret_.data()), secret_.size()),
             store_),
        endpoint_(s.udpAddress) {
    // Routes only refer to the relay inside udp_, so they can be registered before it starts. The
    // caller must not be serving requests yet.
    registerRoutes(s.api);
    udp_.start();
  }
  void stop() override { udp_.stop(); }

 private:
  // Shared by allocate and join. The identity goes out twice, as plain text and as base64url in
  // connectionData; the key is raw bytes and needs the encoding to fit in JSON.
  Json grantJson(const relay::RelayGrant& g) const {
    return {{"allocationId", g.allocationId},
            {"connectionType", "dtls"},
            {"relay", {{"host", endpoint_.host}, {"port", endpoint_.port}}},
            {"pskIdentity", g.identity},
            {"key", base64UrlEncode(bytesOf(g.key))},
            {"connectionData", base64UrlEncode(g.identity)}};
  }

  void registerRoutes(Api& api) {
    relay::Relay& r = udp_.relay();
    api.route(Method::Post, "/v1/relay/allocations", Access::SignedIn,
              [this, &r](const ApiRequest& req) {
                auto n = req.body.find("maxConnections");
                // The JSON type decides: 4 passes, while 4.0 and "4" are refused.
                if (n == req.body.end() || !n->is_number_integer())
                  throw badRequest("maxConnections must be a whole number");
                // A missing region and a null one are both accepted.
                if (auto region = req.body.find("region");
                    region != req.body.end() && !region->is_null() && !region->is_string())
                  throw badRequest("region must be a string or null");
                std::int64_t wanted = n->get<std::int64_t>();
                // Clamping before the cast keeps large values from wrapping in an int: 5000000000
                // becomes 1048576 and -7 becomes -1. The relay then judges the clamped number.
                int clamped = int(std::clamp<std::int64_t>(wanted, -1, 1 << 20));
                Json body = grantJson(valueOf(r.allocate(req.playerId, clamped)));
                body["expiresIn"] = r.settings().bindTimeout;
                return ApiReply{200, body};
              });
    api.route(
        Method::Get, "/v1/relay/allocations/([^/]+)/join-code", Access::SignedIn,
        [&r](const ApiRequest& req) {
          // at(0) always finds an entry, because the pattern has one group and it must match at
          // least one character.
          return ApiReply{200, {{"joinCode", valueOf(r.joinCode(req.playerId, req.params.at(0)))}}};
        });
    api.route(Method::Post, "/v1/relay/join", Access::SignedIn, [this, &r](const ApiRequest& req) {
      auto code = req.body.find("joinCode");
      if (code == req.body.end() || !code->is_string())
        throw badRequest("joinCode must be a string");
      // Held in a variable because g below refers into it and is used over several statements.
      auto joined = r.join(req.playerId, code->get<std::string>());
      const relay::RelayGrant& g = valueOf(joined);
      Json body = grantJson(g);
      body["hostConnectionData"] = base64UrlEncode(g.hostIdentity);
      return ApiReply{200, body};
    });
  }

  // Declaration order matters: udp_ is built from a view of secret_ and from store_, so both must
  // come first. Members are destroyed in reverse, so udp_ also goes before them.
  std::string secret_;
  relay::MemoryRelayStore store_;
  relay::UdpRelay udp_;
  Endpoint endpoint_;
};

}  // namespace

std::unique_ptr<RelayPlugin> installRelay(RelaySetup& setup) {
  // When this returns, the routes are registered and the relay has been started; the caller stops
  // it through stop().
  return std::make_unique<BuiltInRelay>(setup);
}

}  // namespace motorua::server
