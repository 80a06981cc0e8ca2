#include "session/Initialize.h"

#include <exception>

#include "platform/core/World.h"
#include "platform/services/OnlineServices.h"

namespace motorua {

void Initialize::onStart() {
  (void)run(world());
}

// Not tied to this object: the sign-in holds for the whole run, whichever scene comes next.
Task<void> Initialize::run(World& world) {
  OnlineServices& services = world.systemOrAdd<OnlineServices>();
  try {
    co_await services.initialize();
    co_await services.signInAnonymously();
  } catch (const std::exception& e) {
    world.log().error(e.what());
  }
}

}  // namespace motorua
