// The lobby's HTTP calls (see PROTOCOL.md), apart from its rules so that tests and fuzzing can
// drive the rules without a server.

#include "server/lobby/Lobby.h"

namespace motorua::server {

void Lobby::registerRoutes(Api& api) {
  // A room id may hold anything, slashes included (paths arrive decoded): it is checked by
  // the call, so a malformed id gets the call's own not-found answer.
  const std::string room = "/v1/lobby/rooms/(.*)";
  api.route(Method::Post, "/v1/lobby/rooms", Access::SignedIn, [this](const ApiRequest& req) {
    return ApiReply{200, create(req.playerId, decodeCreateRoom(req.body))};
  });
  api.route(Method::Post, "/v1/lobby/rooms/query", Access::SignedIn, [this](const ApiRequest& req) {
    return ApiReply{200, query(decodeQuery(req.body))};
  });
  api.route(Method::Get, "/v1/lobby/joined", Access::SignedIn, [this](const ApiRequest& req) {
    return ApiReply{200, joined(req.playerId)};
  });
  api.route(Method::Post, room + "/join", Access::SignedIn, [this](const ApiRequest& req) {
    return ApiReply{200, join(req.playerId, req.params.at(0))};
  });
  api.route(Method::Delete, room + "/players/([^/]*)", Access::SignedIn,
            [this](const ApiRequest& req) {
              removePlayer(req.playerId, req.params.at(0), req.params.at(1));
              return ApiReply::noContent();
            });
  api.route(Method::Delete, room, Access::SignedIn, [this](const ApiRequest& req) {
    deleteRoom(req.playerId, req.params.at(0));
    return ApiReply::noContent();
  });
  api.route(Method::Post, room + "/heartbeat", Access::SignedIn, [this](const ApiRequest& req) {
    heartbeat(req.playerId, req.params.at(0));
    return ApiReply::noContent();
  });
}

}  // namespace motorua::server
