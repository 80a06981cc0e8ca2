/*
 * Turns HTTP calls into typed handler calls and their results into JSON. Each route is wrapped in
 * a closure that checks the token where needed, parses the body, runs the handler and writes the
 * reply. An ApiError thrown at any of these steps becomes the error reply, and other exceptions go
 * to the server's exception handler. The closures hold the Api's address, so it must stay alive
 * while the server answers.
 */
#include "server/Api.h"

#include <httplib.h>

namespace motorua::server {

std::string_view bearerToken(std::string_view header) {
  constexpr std::string_view kScheme = "Bearer ";
  // The match is case-sensitive: "Bearer abc" gives "abc", while "bearer abc" gives "". The result
  // is a view into the header, valid only as long as that string.
  if (!header.starts_with(kScheme)) return {};
  return header.substr(kScheme.size());
}

namespace {

void sendError(httplib::Response& res, int status, std::string_view kind,
               std::string_view message) {
  res.status = status;
  Json body = {{"error", {{"kind", kind}, {"message", message}}}};
  // Messages can repeat client text; with the replace handler, invalid UTF-8 becomes a replacement
  // character where dump would otherwise throw.
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

struct StatusText {
  const char* kind;
  const char* message;
};

StatusText textOfStatus(int status) {
  switch (status) {
    case 404:
      return {"not_found", "no such call"};
    case 405:
      return {"method_not_allowed", "this call takes another method"};
    case 413:
      return {"payload_too_large", "the request body is too large"};
    default:
      if (status >= 500) return {"internal", "internal error"};
      return {"bad_request", "the request is not understood"};
  }
}

}  // namespace

Api::Api(httplib::Server& server, LogSink log) : server_(server), log_(std::move(log)) {
  server_.set_payload_max_length(kMaxBody);
  // Errors that httplib answers by itself (unknown route, body too large) get the same shape.
  server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // A body means the route has already written its own typed error, which must not be
    // overwritten.
    if (!res.body.empty()) return;
    StatusText t = textOfStatus(res.status);
    sendError(res, res.status, t.kind, t.message);
  });
  server_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        // The exception's text is dropped, so internal details don't reach the client.
        sendError(res, 500, "internal", "internal error");
      });
  // Path and status only: bodies and headers carry tokens and codes.
  server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    this->log(req.method + " " + req.path + " " + std::to_string(res.status) + " " +
              req.remote_addr);
  });
}

void Api::log(const std::string& line) {
  // httplib answers on several threads, so the lock hands the sink one line at a time. The sink
  // must not call log itself, as the mutex isn't recursive.
  std::lock_guard lock(logMutex_);
  log_(line);
}

void Api::route(Method method, const std::string& pattern, Access access, Handler handler) {
  auto run = [this, access, handler = std::move(handler)](const httplib::Request& req,
                                                          httplib::Response& res) {
    try {
      ApiRequest call;
      call.remote = req.remote_addr;
      // Match 0 is the whole path, so the captured groups start at 1.
      for (std::size_t i = 1; i < req.matches.size(); ++i) call.params.push_back(req.matches[i]);
      if (access == Access::SignedIn) {
        // Kept in a named string because the token below is a view into it.
        std::string header = req.get_header_value("Authorization");
        std::string_view token = bearerToken(header);
        if (token.empty()) throw ApiError(401, "unauthorized", "an access token is required");
        if (!tokenCheck_) throw ApiError(401, "unauthorized", "sign-in is not available");
        call.playerId = tokenCheck_(token);
      }
      if (req.body.empty()) {
        call.body = Json::object();
      } else {
        // With exceptions off, bad JSON comes back as a discarded value, which gets the same 400
        // as an array or a bare number.
        call.body = Json::parse(req.body, nullptr, false);
        if (call.body.is_discarded() || !call.body.is_object())
          throw badRequest("the body must be a JSON object");
      }
      ApiReply reply = handler(call);
      res.status = reply.status;
      if (reply.status != 204)
        res.set_content(reply.body.dump(-1, ' ', false, Json::error_handler_t::replace),
                        "application/json");
    } catch (const ApiError& e) {
      sendError(res, e.status(), e.kind(), e.what());
    }
  };
  switch (method) {
    case Method::Get:
      server_.Get(pattern, run);
      break;
    case Method::Post:
      server_.Post(pattern, run);
      break;
    case Method::Delete:
      server_.Delete(pattern, run);
      break;
  }
}

}  // namespace motorua::server
