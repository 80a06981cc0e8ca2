#pragma once
// Anonymous sign-in: a new player, or the player a device credential names, gets an access
// token. Sign-ins are limited per client address.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/Api.h"
#include "server/Tokens.h"

namespace motorua::server {

/// A token bucket per address: `perMinute` sign-ins, refilled evenly over the minute.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
  bool allow(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

class SignIn {
 public:
  SignIn(const PlayerTokens& tokens, int signInsPerMinute);
  /// POST /v1/auth/anonymous, and the access check every other call goes through.
  void registerRoutes(Api& api);

 private:
  const PlayerTokens& tokens_;
  RateLimiter limiter_;
};

}  // namespace motorua::server
