#include "garage/Category.h"

#include "garage/ModPiece.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"

namespace motorua {

void Category::reflect(Reflector& r) {
  r.field("categoryName", categoryName);
  r.field("pieces", pieces);
  r.field("active", active);
  r.field("pivoPosition", pivoPosition);
  r.field("radius", radius);
  r.field("height", height);
}

void Category::onCreate() {
  uniqueID = gameObject().tag() + "_" + categoryName + "_ActivePiece";
}

void Category::onStart() {
  subscription_ = active.onValueChanged.add([this](int last, int curr) { OnChange(last, curr); });
  // Only the owner's copy brings its stored choice, after spawn, so every device shows the
  // owner's part: the store of the device that happens to create the object never decides.
  PrefStore& prefs = world().prefs();
  if (isOwner() && prefs.hasKey(uniqueID)) active.set(prefs.getInt(uniqueID));
  // Parts hidden now start only when shown; they must hold their colours before that.
  for (auto& p : pieces)
    if (p) p->prepare();
  OnChange(active, active);
}

void Category::onDestroy() {
  active.onValueChanged.remove(subscription_);
}

ModPiece* Category::mounted() const {
  const int v = active;
  return v >= 0 && v < int(pieces.size()) ? pieces[size_t(v)].get() : nullptr;
}

void Category::OnChange(int, int) {
  for (auto& p : pieces)
    if (p) p->gameObject().setActive(false);
  if (ModPiece* m = mounted()) m->gameObject().setActive(true);
  // Other players' copies share the template's keys on this device: they never write them.
  if (isOwner()) world().prefs().setInt(uniqueID, active);
}

}  // namespace motorua
