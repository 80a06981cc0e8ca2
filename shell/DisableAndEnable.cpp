#include "shell/DisableAndEnable.h"

#include "platform/core/GameObject.h"

namespace motorua {

void DisableAndEnable::onEnable() {
  // The routine dies with the object's deactivation, so an early hide cancels the wait.
  startRoutine([](DisableAndEnable* self) -> Routine {
    co_await waitSeconds(self->time);
    self->gameObject().setActive(false);
  }(this));
}

}  // namespace motorua
