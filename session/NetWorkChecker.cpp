/*
 * Runs a connectivity probe each time checkInterval has passed and shows or hides the notice from
 * its result. The timer does not wait for a probe to finish, so a slow one can overlap the next,
 * and whichever finishes last sets the state.
 */
#include "session/NetWorkChecker.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/services/OnlineServices.h"

namespace motorua {

void NetWorkChecker::onFrame() {
  TimeToCheckInternet += static_cast<float>(world().deltaTime());
  if (TimeToCheckInternet < checkInterval) return;
  CheckInternet();
  TimeToCheckInternet = 0;
}

void NetWorkChecker::CheckInternet() {
  startRoutine(NetworkChecker::IsConnectedToInternet(world(), [this](bool connected) {
    InternetON = connected;
    if (textDebug) textDebug->setActive(!connected);
  }));
}

Routine NetWorkChecker::NetworkChecker::IsConnectedToInternet(World& world,
                                                              std::function<void(bool)> callback) {
  OnlineServices& services = world.systemOrAdd<OnlineServices>();
  Task<HttpGetResult> request = services.httpGet(services.probeAddress());
  co_await waitUntil([&request] { return request.done(); });
  HttpGetResult result = request.await_resume();
  using O = HttpGetResult::Outcome;
  // Only these two outcomes count as offline; any other one reports a connection.
  callback(result.outcome != O::ConnectionError && result.outcome != O::ProtocolError);
}

}  // namespace motorua
