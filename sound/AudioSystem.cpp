/*
 * Uses the clips' own playing state as its memory: clips() compares each flag with what is playing
 * and calls play or stop only where they disagree, except after a crash. The owner refreshes the
 * flags first in each frame, and every copy then runs clips().
 */
#include "sound/AudioSystem.h"

#include "platform/core/GameObject.h"

namespace motorua {

namespace {
// A button "reads 1" or "reads 0"; any other held value reads as neither.
bool reads(const MobileButtonHandler& b, int v) {
  return b.buttonPressed == v;
}
}  // namespace

void AudioSystem::reflect(Reflector& r) {
  r.field("acelerando", acelerando);
  r.field("reduzindo", reduzindo);
  r.field("parado", parado);
  r.field("corte", corte);
  r.field("forwardBtn", forwardBtn);
  r.field("corteBtn", corteBtn);
  r.field("wheelieBtn", wheelieBtn);
  r.field("isFPressed", isFPressed);
  r.field("isCPressed", isCPressed);
  r.field("temp", temp);
}

void AudioSystem::onCreate() {
  mt = gameObject().getComponentInParent<CrashState>();
}

void AudioSystem::onFrame() {
  // With any button unset, the owner leaves the flags at their last values, while the clips still
  // follow them.
  if (isOwner() && forwardBtn && corteBtn && wheelieBtn) ownerFlags();
  clips();
}

void AudioSystem::ownerFlags() {
  const MobileButtonHandler &f = *forwardBtn, &c = *corteBtn, &w = *wheelieBtn;
  // One button at 1 is enough to set the flag, but clearing it takes both at 0. With 0 and some
  // third value, the flag keeps its state.
  if (reads(f, 1) || reads(w, 1))
    isFPressed.set(true);
  else if (reads(f, 0) && reads(w, 0))
    isFPressed.set(false);
  if (reads(c, 1))
    isCPressed.set(true);
  else if (reads(c, 0))
    isCPressed.set(false);
  // Measured before this frame's clip changes: it reflects what the last frame left playing.
  temp.set(!corte->isPlaying() && !acelerando->isPlaying() && !reduzindo->isPlaying());
}

void AudioSystem::clips() {
  // Returning here keeps the flags from restarting a clip while the rider is off. Afterwards the
  // clips start again from the flags as they then stand.
  if (mt->dislodged.value()) {
    acelerando->stop();
    parado->stop();
    reduzindo->stop();
    corte->stop();
    return;
  }
  const bool f = isFPressed.value(), c = isCPressed.value();
  if (f && !acelerando->isPlaying() && !c) {
    reduzindo->stop();
    acelerando->play();
  } else if (!f && acelerando->isPlaying()) {
    // Stopping the accelerating clip in the same step makes this branch false next frame, so the
    // slowing clip starts once per release.
    reduzindo->play();
    acelerando->stop();
  }
  if (c && !corte->isPlaying()) {
    corte->play();
    acelerando->stop();
    reduzindo->stop();
    parado->stop();
  } else if (!c && corte->isPlaying()) {
    if (f) acelerando->play();
    corte->stop();
  }
  // As temp describes the previous frame, idle overlaps a newly started accelerating clip for a
  // frame before it stops.
  if (temp.value() && !parado->isPlaying())
    parado->play();
  else if (!temp.value() && parado->isPlaying())
    parado->stop();
}

}  // namespace motorua
