#pragma once
// The HTTP JSON API's frame: routes with their access rule, the typed error shape, request
// bodies parsed and bounded, and one log line per request. Sign-in, the lobby and the relay
// register their routes here.

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace motorua::server {

using Json = nlohmann::json;

/// A failure answered to the caller as {"error": {"kind", "message"}} with an HTTP status.
/// The message is for people; it never carries a token, a join code or a key.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string kind, const std::string& message)
      : std::runtime_error(message), status_(status), kind_(std::move(kind)) {}
  int status() const { return status_; }
  const std::string& kind() const { return kind_; }

 private:
  int status_;
  std::string kind_;
};

/// 400 "bad_request": a body or argument outside what the call accepts.
inline ApiError badRequest(const std::string& message) {
  return ApiError(400, "bad_request", message);
}

struct ApiRequest {
  std::string playerId;             // the caller, taken from the access token
  std::string remote;               // the client's address
  Json body;                        // the request body; an empty body reads as {}
  std::vector<std::string> params;  // the path's captured segments, in order
};

struct ApiReply {
  int status = 200;
  Json body;  // not sent with 204
  static ApiReply noContent() { return {204, nullptr}; }
};

enum class Access { Open, SignedIn };
enum class Method { Get, Post, Delete };

/// Checks an access token; returns the player id, or throws ApiError (401).
using TokenCheck = std::function<std::string(std::string_view token)>;
using Handler = std::function<ApiReply(const ApiRequest&)>;

/// Where each line of the request log goes (standard output in the program).
using LogSink = std::function<void(const std::string& line)>;

class Api {
 public:
  static constexpr std::size_t kMaxBody = 16 * 1024;

  Api(httplib::Server& server, LogSink log);
  /// `pattern` is a regular expression over the whole path; its groups become `params`.
  void route(Method method, const std::string& pattern, Access access, Handler handler);
  void setTokenCheck(TokenCheck check) { tokenCheck_ = std::move(check); }
  void log(const std::string& line);

 private:
  httplib::Server& server_;
  LogSink log_;
  std::mutex logMutex_;
  TokenCheck tokenCheck_;
};

/// The bearer token of an "Authorization: Bearer ..." header, or "" without one.
std::string_view bearerToken(std::string_view header);

}  // namespace motorua::server
