/*
 * Turns held buttons and the joystick into the bike's steering, lean, throttle, wheelie and
 * stoppie inputs. Creation finds the controls, and the stored layout is applied once the local
 * bike's handle is set, tried at creation and then each frame. After that every frame takes one of
 * two paths, chosen by isJoystick, and both write the same set of bike fields.
 */
#include "controls/MobileController0.h"

#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

namespace {

// Depth-first search that tests the object itself before its children and returns the first match,
// or null. A destroyed object is skipped together with everything below it.
GameObject* taggedIn(GameObject& go, const char* tag) {
  if (go.isDestroyed()) return nullptr;
  if (go.compareTag(tag)) return &go;
  for (Transform* c : go.transform().children())
    if (GameObject* f = taggedIn(c->gameObject(), tag)) return f;
  return nullptr;
}

// The bike's own HUD first, hidden buttons included: with other players' bikes about, the
// scene's first button of a tag may be on another copy. The scene is the fallback for HUDs
// placed beside the bike.
Ref<MobileButtonHandler> taggedButton(GameObject& bike, const char* tag) {
  GameObject* go = taggedIn(bike, tag);
  if (!go) go = bike.world().findWithTag(tag);
  if (!go) throw MissingReference(std::string("no active object tagged \"") + tag + "\"");
  MobileButtonHandler* b = go->getComponent<MobileButtonHandler>();
  if (!b) throw MissingReference(go->path() + " has no MobileButtonHandler");
  return b;
}

}  // namespace

void MobileController0::reflect(Reflector& r) {
  r.field("motoController", motoController);
  r.field("forward", forward);
  r.field("backward", backward);
  r.field("left", left);
  r.field("right", right);
  r.field("wheelie", wheelie);
  r.field("wheelie1", wheelie1);
  r.field("stoppie", stoppie);
  r.field("joystick", joystick);
  r.field("isJoystick", isJoystick);
}

void MobileController0::onCreate() {
  backward = taggedButton(gameObject(), "Backward");
  left = taggedButton(gameObject(), "Left");
  right = taggedButton(gameObject(), "Right");
  motoController = gameObject().getComponent<MotoController>();
  joystick = gameObject().getComponentInChildren<FloatingJoystick>(true);
  // A destroyed joystick counts as not found, so the scene search replaces it.
  if (!joystick || joystick->isDestroyed()) joystick = world().findObjectOfType<FloatingJoystick>();
  applyStoredLayout();
}

// The local bike's handle is set when its controller starts, after this component's creation,
// so the stored layout is applied on the first frame that finds it set.
void MobileController0::applyStoredLayout() {
  Ref<MotoController> owner = MotoController::Owner(world());
  if (!owner) return;
  // Set before the lookup that may throw, so a bike lacking the component raises the error once
  // and not every frame.
  layoutApplied_ = true;
  // The layout goes to the local player's controls, which need not be this component when several
  // bikes exist.
  MobileController0* controls = owner->gameObject().getComponent<MobileController0>();
  if (!controls) throw MissingReference(owner->gameObject().path() + " has no MobileController0");
  controls->ChangeControllerMode(world().prefs().getInt("jm", 1) == 1);
}

// The forward, backward and wheelie1 buttons are not touched, as both layouts read them or leave
// them in place. A steering button hidden while held releases itself on being disabled, so no
// steering input sticks.
void MobileController0::ChangeControllerMode(bool mode) {
  isJoystick = mode;
  joystick->gameObject().setActive(mode);
  left->gameObject().setActive(!mode);
  right->gameObject().setActive(!mode);
  wheelie->gameObject().setActive(!mode);
  stoppie->gameObject().setActive(!mode);
  world().prefs().setInt("jm", mode ? 1 : 0);
}

// The target is only a direction for the ramp, which stops at 1 in size: instruction 1 at
// sensitivity 3 and dt 0.02 adds 0.12 per frame. In raw mode the axis jumps straight to the
// target, so it can be 2.
float MobileController0::MobileInput(int instruction, float& axis, float sensitivity, float gravity,
                                     bool isRaw) {
  float target = float(2 * instruction);
  float dt = float(world().deltaTime());
  if (isRaw) {
    axis = target;
  } else if (target != 0) {
    axis = clamp(axis + target * sensitivity * dt, -1.0f, 1.0f);
  } else {
    // Back toward 0 at the gravity rate, never past it.
    float m = clamp01(std::fabs(axis) - gravity * dt);
    axis = axis >= 0 ? m : -m;
  }
  return axis;
}

void MobileController0::onFrame() {
  if (!layoutApplied_) applyStoredLayout();
  MotoController& m = *motoController;
  if (isJoystick)
    joystickFrame(m, float(world().deltaTime()));
  else
    buttonFrame(m);
}

void MobileController0::joystickFrame(MotoController& m, float dt) {
  // With directions +1 and -1, throttle alone gives 2, brake alone -2, and both together cancel to
  // 0.
  float throttle = float(2 * (forward->buttonPressed + backward->buttonPressed));
  m.customAccelerationAxis = throttle;
  m.rawCustomAccelerationAxis.set(throttle);
  // Share of the remaining gap closed this frame: 5% at dt 0.02. The clamp stops a frame longer
  // than 0.4 s from overshooting the stick.
  float ease = clamp01(2.5f * dt);
  float lean = m.customLeanAxis.value();
  m.customLeanAxis.set(lean + (joystick->horizontal() - lean) * ease);
  m.customSteerAxis += (joystick->horizontal() - m.customSteerAxis) * ease;
  // Half the stick's travel is needed either way, so steering with a slight vertical drift asks
  // for neither trick.
  m.wheelieInput = joystick->vertical() < -0.5f;
  m.stoppieInput = joystick->vertical() > 0.5f;
}

void MobileController0::buttonFrame(MotoController& m) {
  int steer = left->buttonPressed + right->buttonPressed;
  Vec2 rates = m.steering.steerControls;
  m.customSteerAxis = MobileInput(steer, m.customSteerAxis, rates.x, rates.y, false);
  // The sum is not clamped: forward and wheelie1 held together, each with direction +1, give 4.
  auto throttleSum = [&] {
    return float(2 * (forward->buttonPressed + wheelie1->buttonPressed + stoppie->buttonPressed +
                      backward->buttonPressed));
  };
  m.customAccelerationAxis = throttleSum();
  float lean = m.customLeanAxis.value();
  // Works on a local copy through the reference parameter, so the returned value is not needed and
  // the replicated lean is written just once, at the end.
  MobileInput(steer, lean, rates.x, rates.y, false);
  m.rawCustomAccelerationAxis.set(throttleSum());
  m.wheelieInput = wheelie->buttonPressed != 0;
  m.stoppieInput = stoppie->buttonPressed != 0;
  m.customLeanAxis.set(lean);
}

}  // namespace motorua
