#pragma once
// Plays the AudioWorld through OpenAL Soft: on the default output device for the window, or
// on a loopback device that renders on request, for tests that listen to the mix offline.
// Engines stream: their voices are rendered into queued buffers by a mixing thread of the
// backend's own (the default device) or just before each loopback render.

#include <memory>

#include "platform/audio/AudioWorld.h"
#include "platform/core/Result.h"

namespace motorua {

class OpenAlBackend : public AudioBackend {
 public:
  /// The system's default output; fails when there is none.
  static Result<std::unique_ptr<OpenAlBackend>> openDefault();
  /// A device that mixes only when render() asks, as stereo float at `sampleRate`.
  static Result<std::unique_ptr<OpenAlBackend>> openLoopback(int sampleRate);
  ~OpenAlBackend() override;

  void update(const AudioWorld& world) override;
  void forget(const AudioSource& source) override;
  void forget(const EngineSound& engine) override;

  /// Loopback only: mixes `frames` stereo frames into `out` (2 floats per frame).
  void render(float* out, int frames);

 private:
  struct Impl;
  explicit OpenAlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace motorua
