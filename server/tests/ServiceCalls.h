/*
 * Turns each HTTP exchange into a plain Reply and leaves the judging to the test, so refusals can
 * be checked like successes. All requests pass through call() on one client. signIn() builds on it
 * and returns the access token that a test hands to later calls.
 */
#pragma once
// JSON calls to a running motorua-services, for the end-to-end tests.

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "testkit/ServicesProcess.h"

namespace motorua::server {

struct Reply {
  int status = 0;  // 0: no answer
  nlohmann::json body;
  std::string kind() const {
    return body.is_object() && body.contains("error") ? body["error"].value("kind", "") : "";
  }
  std::string message() const {
    return body.is_object() && body.contains("error") ? body["error"].value("message", "") : "";
  }
};

struct Player {
  std::string id, token, credential;
};

class ServiceCalls {
 public:
  explicit ServiceCalls(const motorua::test::ServicesProcess& server)
      : client_("127.0.0.1", server.httpPort()) {
    client_.set_read_timeout(10);
  }

  Reply call(const std::string& method, const std::string& path, const std::string& token = "",
             const nlohmann::json& body = nullptr) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    std::string text = body.is_null() ? "" : body.dump();
    // Any method name other than GET or DELETE is sent as POST, and a GET drops the body.
    httplib::Result r = method == "GET" ? client_.Get(path, headers)
                        : method == "DELETE"
                            ? client_.Delete(path, headers, text, "application/json")
                            : client_.Post(path, headers, text, "application/json");
    Reply out;
    if (!r) return out;
    out.status = r->status;
    // With exceptions off, text that is not JSON becomes a discarded value, so kind() and
    // message() return "" while the status stays readable.
    out.body = r->body.empty() ? nlohmann::json() : nlohmann::json::parse(r->body, nullptr, false);
    return out;
  }

  Player signIn(const std::string& credential = "") {
    nlohmann::json body = nlohmann::json::object();
    if (!credential.empty()) body["credential"] = credential;
    Reply r = call("POST", "/v1/auth/anonymous", "", body);
    // This covers status 0 too: a failed sign-in gives a Player with three empty strings.
    if (r.status != 200) return {};
    return {r.body["playerId"], r.body["accessToken"], r.body["credential"]};
  }

 private:
  httplib::Client client_;
};

}  // namespace motorua::server
