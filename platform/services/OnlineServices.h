#pragma once
// The game's client of the online services: anonymous sign-in, the lobby, the relay's calls
// and the connectivity probe's HTTP GET. Calls run on worker threads and their tasks complete
// on the main thread at the start of a frame; a routine can await them or poll them each frame.
// One per World (one device); the sign-in is kept in a private file beside its preference store.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Task.h"
#include "platform/core/World.h"
#include "platform/services/ServiceErrors.h"
#include "platform/services/ServiceTypes.h"
#include "platform/services/ServicesSettings.h"

namespace motorua {

class OnlineServices : public WorldSystem {
 public:
  explicit OnlineServices(World& world);
  ~OnlineServices() override;

  /// Settings to use in place of content/services.json (tests, tools); before initialize().
  void useSettings(ServicesSettings settings);
  /// Reads the settings once; later calls succeed at once. Fails with AuthError.
  Task<void> initialize();
  bool isInitialized() const;
  const ServicesSettings& settings() const;

  bool isSignedIn() const;
  /// "" until signed in; the same across runs of this device's profile.
  const std::string& playerId() const;
  /// Signs this device's player in (a new one the first time). Fails with AuthError, also
  /// when already signed in, which keeps the sign-in as it was.
  Task<void> signInAnonymously();

  // Lobby; failures are LobbyServiceError.
  Task<Room> createRoom(std::string name, int maxPlayers, CreateRoomOptions options);
  Task<QueryResponse> queryRooms(QueryOptions options);
  Task<std::vector<std::string>> joinedRooms();
  Task<Room> joinRoomById(std::string roomId);
  Task<void> removePlayer(std::string roomId, std::string playerId);
  Task<void> deleteRoom(std::string roomId);
  Task<void> sendHeartbeat(std::string roomId);

  // Relay; failures are RelayServiceError.
  Task<Allocation> createAllocation(int maxConnections,
                                    std::optional<std::string> region = std::nullopt);
  Task<std::string> getJoinCode(std::string allocationId);
  Task<JoinAllocation> joinAllocation(std::string joinCode);

  /// One GET of `url`, never failing: the outcome says what happened. Certificates are
  /// checked; it gives up after the probe time-out. Any number may be in flight.
  Task<HttpGetResult> httpGet(std::string url);
  /// The services' root address, the connectivity probe's target.
  std::string probeAddress() const;
  /// Calls sent whose tasks have not completed yet (a test on a virtual clock gives them the
  /// real time they need before it moves on).
  int callsInFlight() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace motorua
