#pragma once
// The game scene's session object: reads the choice the menu stored under "Mode" and hosts a
// room through the relay and lobby, joins one, or rides solo on the loopback address. A host
// keeps its room alive and leaves it when the application stays in the background. Every
// failure ends in the menu with a Portuguese text stored under "error".

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Task.h"
#include "platform/services/ServiceTypes.h"

namespace motorua {

class NetworkManager;
class OnlineServices;

class RoomConnection : public Component {
 public:
  // Content fields.
  Ref<GameObject> loadingScreen;  // overlay while an online session starts; tagged "LoadingScreen"
  float heartbeatInterval = 13;   // s of real time between relay probes and lobby pings
  float watchdogStart = 40;       // s of game time before the focus checks begin
  float backgroundGrace = 40;     // s of game time in the background before the host leaves
  int soloPort = 27015;           // the solo host's loopback port

  // Runtime state.
  Room lobby;           // the room created (host) or joined (client)
  Allocation lobbyAll;  // the host's relay allocation
  int mode = -1;        // the stored "Mode" once the session starts
  bool isInBackground = false;

  static constexpr const char* kHostFailure =
      "Não foi possivel estabelecer uma conexão com o servidor, por favor cheque sua conexão a "
      "internet. \nError message: ";
  static constexpr const char* kProbeFailure =
      "Não foi possivel continuar uma conexão com o servidor, cheque se a sua conexão a "
      "internet é estavel. Se o problema persistir reinicie o jogo. \nMensagem de Erro: ";
  static constexpr const char* kJoinFailure =
      "Não foi possivel se conectar, Talvez o Host tenha fechado o servidor ou o servidor está "
      "cheio. \nError message: ";
  static constexpr const char* kHostStopped = "O Host fechou o servidor inesperadamente";
  static constexpr const char* kHostLeft = "O Host fechou o servidor.";

  void reflect(Reflector& r) override {
    r.field("loadingScreen", loadingScreen);
    r.field("heartbeatInterval", heartbeatInterval);
    r.field("watchdogStart", watchdogStart);
    r.field("backgroundGrace", backgroundGrace);
    r.field("soloPort", soloPort);
  }

  void onStart() override;
  void onDestroy() override;

  Task<void> CreateRelay(bool createLobby, bool willAppearloadingScreen);
  Task<void> JoinRelay(std::string lobbyId);
  void CreateServerLocal();
  void DestroyThis();
  Routine LobbyHeartBeat(std::string lobbyID, float waitTimeSeconds);
  Routine Checker();
  void OnApplicationFocus(bool focus);

  /// Shared with the networking manager's handlers, which outlive this component: one menu
  /// load and one room call per session, whichever path ends it.
  struct Ending {
    bool leaving = false;     // the player or the watchdog ended it: no "host left" texts
    bool menuLoaded = false;  // the menu load has been asked for
  };

 private:
  void leave();
  void fail(const char* text, const std::string& message);
  void subscribeClientHandlers(NetworkManager& manager);
  OnlineServices& services();

  std::shared_ptr<Ending> ending_ = std::make_shared<Ending>();
  std::string joinId_;      // the stored "ID" read at the start
  bool roomOwned_ = false;  // this device created (host) or joined (client) `lobby`
  bool roomCallDone_ = false;
  std::uint64_t focusSubscription_ = 0;
};

}  // namespace motorua
