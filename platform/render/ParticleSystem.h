#pragma once
// A particle emitter: emits `emissionRate` particles per second of game time along the
// object's forward axis, within a cone; a rate of 0 or less emits nothing. Particles live in
// world space, so they stay behind a moving emitter.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vec.h"

namespace motorua {

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
  };

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onDestroy() override;
  void onDisable() override;

  void play() { playing_ = true; }
  /// Stops emitting; particles already out live on.
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  float emissionRate() const { return emissionRate_; }
  void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
  const std::vector<Particle>& particles() const { return particles_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  /// Ages, moves and emits by `dt` seconds, keeping at most `budget` particles alive (the
  /// render system calls it once a frame with the quality level's limit).
  void simulate(float dt, int budget);

  float lifetime = 1;  // seconds
  float speed = 2;     // metres per second at emission
  float size = 0.1f;   // metres
  float spread = 15;   // half-angle of the emission cone, degrees
  float gravity = 0;   // multiplier on 9.81 m/s² downward
  int maxParticles = 500;
  Color color = Color::white();
  bool playOnAwake = true;

 private:
  float emissionRate_ = 10;
  bool playing_ = false;
  float pending_ = 0;  // fractional particles carried to the next frame
  std::uint32_t seed_ = 0x2545F491u;
  std::vector<Particle> particles_;
};

}  // namespace motorua
