/*
 * Serves anonymous sign-in and gives the Api its access-token check. A sign-in spends one token of
 * its address's bucket, takes the player id from the credential or makes a new one, then issues
 * both tokens for that id. The handlers keep `this`, so the SignIn, and the PlayerTokens it refers
 * to, must outlive them.
 */
#include "server/SignIn.h"

#include <algorithm>

#include "server/Crypto.h"

namespace motorua::server {

bool RateLimiter::allow(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  double capacity = perMinute_;
  // Buckets that have filled up again hold nothing worth keeping; dropping them keeps the map
  // from growing with every address ever seen.
  if (buckets_.size() > 10000)
    std::erase_if(buckets_,
                  [&](const auto& e) { return now - e.second.last > std::chrono::minutes(1); });
  // A new address starts with a full bucket; try_emplace leaves an existing one unchanged.
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{capacity, now});
  Bucket& b = it->second;
  if (!fresh) {
    double elapsed = std::chrono::duration<double>(now - b.last).count();
    // With 30 a minute, 10 idle seconds give back 5 tokens, never past 30.
    b.tokens = std::min(capacity, b.tokens + elapsed * capacity / 60.0);
    b.last = now;
  }
  // Refusal costs nothing, and the fraction gained so far stays in the bucket.
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

SignIn::SignIn(const PlayerTokens& tokens, int signInsPerMinute)
    : tokens_(tokens), limiter_(signInsPerMinute) {}

void SignIn::registerRoutes(Api& api) {
  api.setTokenCheck(
      [this](std::string_view token) { return tokens_.checkAccess(token, unixNow()); });
  api.route(Method::Post, "/v1/auth/anonymous", Access::Open, [this](const ApiRequest& req) {
    if (!limiter_.allow(req.remote))
      throw ApiError(429, "rate_limited", "too many sign-ins from this address; try again later");
    std::string playerId;
    // A credential that fails is a 401, never a new player; only leaving the field out makes one.
    if (auto c = req.body.find("credential"); c != req.body.end()) {
      if (!c->is_string()) throw badRequest("credential must be a string");
      auto known = tokens_.checkCredential(c->get<std::string>());
      if (!known) throw ApiError(401, "invalid_credential", "the stored sign-in is not valid here");
      playerId = *known;
    } else {
      playerId = randomHex(16);
    }
    return ApiReply{200,
                    {{"playerId", playerId},
                     {"accessToken", tokens_.issueAccess(playerId, unixNow())},
                     {"expiresIn", tokens_.accessSeconds()},
                     {"credential", tokens_.issueCredential(playerId)}}};
  });
}

}  // namespace motorua::server
