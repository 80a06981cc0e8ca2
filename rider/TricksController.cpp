#include "rider/TricksController.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "rider/Trick.h"

namespace motorua {

void TricksController::reflect(Reflector& r) {
  TrickState::reflect(r);
  r.field("Active", Active);
  r.field("tricks", tricks);
}

void TricksController::onCreate() {
  Active.onValueChanged.add([this](int previous, int next) { changed(previous, next); });
  for (Ref<Trick>& t : tricks) t->gameObject().setActive(false);
  changed(-1, Active.value());  // a late joiner sees the current choice
}

bool TricksController::isChoice(int index) const {
  return index >= -1 && index < int(tricks.size());
}

// The index comes from another device: one this bike has no trick for is taken as none.
void TricksController::changed(int previous, int next) {
  if (!isChoice(next) && !warned_) {
    warned_ = true;
    log().warning(gameObject().path() + ": no trick " + std::to_string(next) +
                  " on this bike; taken as none");
  }
  if (previous != -1 && isChoice(previous)) tricks[size_t(previous)]->gameObject().setActive(false);
  if (next != -1 && isChoice(next)) {
    Trick& t = *tricks[size_t(next)];
    t.gameObject().setActive(true);
    t.StartAnimation();
    t.StopAnimation();
  }
}

}  // namespace motorua
