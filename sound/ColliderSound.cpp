/*
 * Starts sound and particles together on ground entry and stops them together on exit, with
 * isTouchingGround as the latch between the two callbacks. The clip is loaded once at start.
 */
#include "sound/ColliderSound.h"

#include "platform/audio/AudioWorld.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"

namespace motorua {

namespace {
bool isGround(const Collider& c) {
  return c.gameObject().compareTag("Ground");
}
}  // namespace

void ColliderSound::reflect(Reflector& r) {
  r.field("groundSound", groundSound);
  r.field("particleSystem", particleSystem);
}

void ColliderSound::onStart() {
  audioSource = gameObject().getComponent<AudioSource>();
  auto clip = world().systemOrAdd<AudioWorld>().clip(groundSound);
  // A clip that fails to load is logged and leaves the source with none; the component carries on.
  if (!clip) log().error("ColliderSound on '" + gameObject().path() + "': " + clip.error());
  audioSource->setClip(clip ? clip.value() : nullptr);
  audioSource->playOnAwake = false;
}

void ColliderSound::onTriggerEnter(Collider& other) {
  // Entering a second ground collider during a contact is ignored, so the sound does not restart.
  if (!isGround(other) || isTouchingGround) return;
  audioSource->play();
  particleSystem->play();
  isTouchingGround = true;
}

void ColliderSound::onTriggerExit(Collider& other) {
  // Leaving any ground collider ends the contact, even while another is still touched.
  if (!isGround(other) || !isTouchingGround) return;
  audioSource->stop();
  particleSystem->stop();
  isTouchingGround = false;
}

}  // namespace motorua
