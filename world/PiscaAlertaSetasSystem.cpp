/*
 * Signals run from button to flag to lamp: the owner's button methods go through toggle, which
 * writes the replicated flags, and onFrame on each copy turns a set flag into blinking. Change
 * handlers, added in onStart, darken the signals when a flag goes off and switch the brake lamp's
 * emission. The phase in time and Switch is local and shared by the three modes.
 */
#include "world/PiscaAlertaSetasSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace motorua {

void PiscaAlertaSetasSystem::reflect(Reflector& r) {
  r.field("TraseiraMesh", TraseiraMesh);
  r.field("SetaDireita", SetaDireita);
  r.field("SetaEsquerda", SetaEsquerda);
  r.field("PiscaAlerta", PiscaAlerta);
  r.field("setasConfig", setasConfig);
  r.field("luzDeFreioIndex", luzDeFreioIndex);
  r.field("frequency", frequency);
  r.field("time", time);
  r.field("Switch", Switch);
  r.field("piscaAlerta", piscaAlerta);
  r.field("left", left);
  r.field("right", right);
  r.field("luzDeFreio", luzDeFreio);
}

void PiscaAlertaSetasSystem::onStart() {
  // mb stays empty on other copies, so code that reads it must test isOwner first.
  if (isOwner()) mb = gameObject().getComponent<MobileController0>();
  mt = gameObject().getComponent<CrashState>();
  // Wraps a member function for the flags' change events. fn is captured by value because the
  // callback outlives this call.
  auto handler = [this](auto fn) {
    return [this, fn](bool last, bool curr) {
      world().guarded("PiscaAlertaSetasSystem", this, [&] { (this->*fn)(last, curr); });
    };
  };
  if (luzDeFreioIndex != -1) {
    // The colour is set once; braking afterwards switches only the emission keyword.
    TraseiraMesh->material(luzDeFreioIndex).setEmissionColor(kBrakeColor);
    luzDeFreio.onValueChanged.add(handler(&PiscaAlertaSetasSystem::OnLuzDeFreio));
    // Dark until the flag next changes, even on a copy made while the owner brakes.
    EnableDisableEmission(false, luzDeFreioIndex);
  }
  for (auto* v : {&piscaAlerta, &left, &right})
    v->onValueChanged.add(handler(&PiscaAlertaSetasSystem::OnChangeAny));
}

bool PiscaAlertaSetasSystem::thrownOff() const {
  // A bike without a crash state is never thrown off.
  const CrashState* s = mt.get();
  return s && s->dislodged.value();
}

void PiscaAlertaSetasSystem::ActivateSetaEsquerda() {
  toggle(Mode::Left);
}
void PiscaAlertaSetasSystem::ActivateSetaDireita() {
  toggle(Mode::Right);
}
void PiscaAlertaSetasSystem::ActivatePiscaAlerta() {
  toggle(Mode::Hazard);
}

void PiscaAlertaSetasSystem::toggle(Mode mode) {
  if (!isOwner()) {
    log().error("PiscaAlertaSetasSystem on " + gameObject().path() +
                ": only the bike's owner switches its signals");
    return;
  }
  if (thrownOff()) return;
  // Pressing left during hazard sets left and clears hazard; pressing left again clears it too.
  // After a toggle at most one flag is on.
  NetVar<bool>& own = mode == Mode::Hazard ? piscaAlerta : mode == Mode::Left ? left : right;
  own.set(!own.value());
  for (auto* other : {&piscaAlerta, &left, &right})
    if (other != &own) (void)other->set(false);
  // Restarts from a dark phase, so on the owner's copy the chosen lamps first light one full
  // frequency, 0.4 s by default, after the press.
  time = 0;
  Switch = true;
  Reset();
}

void PiscaAlertaSetasSystem::tint(Ref<Image>& icon, Color c) {
  icon->color = c;
}

void PiscaAlertaSetasSystem::Reset() {
  if (isOwner()) {
    tint(SetaDireita, kIdleIconColor);
    tint(SetaEsquerda, kIdleIconColor);
    tint(PiscaAlerta, kIdleIconColor);
  }
  for (auto& s : setasConfig) {
    s->setLeft(false);
    s->setRight(false);
  }
}

void PiscaAlertaSetasSystem::OnChangeAny(bool, bool curr) {
  // Going on needs nothing here, since onFrame starts the blinking. Going off must darken both
  // sides, or lamps caught in a lit phase would stay lit.
  if (!curr) Reset();
}

void PiscaAlertaSetasSystem::OnLuzDeFreio(bool, bool curr) {
  EnableDisableEmission(curr, luzDeFreioIndex);
}

void PiscaAlertaSetasSystem::EnableDisableEmission(bool enable, int index) {
  if (index == -1) return;
  Material& m = TraseiraMesh->material(index);
  if (enable)
    m.enableKeyword(Material::kEmissionKeyword);
  else
    m.disableKeyword(Material::kEmissionKeyword);
}

void PiscaAlertaSetasSystem::blink(Mode mode, bool lit) {
  // Hazard passes both tests and so drives both sides, while left and right each pass one.
  bool leftLamps = mode != Mode::Right, rightLamps = mode != Mode::Left;
  for (auto& s : setasConfig) {
    if (leftLamps) s->setLeft(lit);
    if (rightLamps) s->setRight(lit);
  }
  // Other copies stop after the lamps, because the icons belong to the owner's screen.
  if (!isOwner()) return;
  Color arrow = lit ? SetasConfig::kSignalColor : kIdleIconColor;
  if (mode == Mode::Hazard) tint(PiscaAlerta, lit ? kHazardIconColor : kIdleIconColor);
  if (leftLamps) tint(SetaEsquerda, arrow);
  if (rightLamps) tint(SetaDireita, arrow);
}

void PiscaAlertaSetasSystem::onFrame() {
  const float dt = static_cast<float>(world().deltaTime());
  const std::pair<NetVar<bool>*, Mode> modes[] = {
      {&piscaAlerta, Mode::Hazard}, {&left, Mode::Left}, {&right, Mode::Right}};
  for (auto [flag, mode] : modes) {
    if (!flag->value()) continue;
    time += dt;
    if (time >= frequency) {
      blink(mode, Switch);
      // The excess over frequency is dropped, so a phase can last up to one frame longer than set.
      time = 0;
      Switch = !Switch;
    }
  }
  // Stands outside the loop so that the brake flag is published with no signal on as well. It
  // needs the mb found in onStart.
  if (isOwner()) luzDeFreio.set(mb->backward->buttonPressed == -1);
}

}  // namespace motorua
