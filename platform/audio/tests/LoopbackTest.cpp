// Listens to the OpenAL mix offline: the loopback device renders exactly the samples of each
// frame, so the tests see what a speaker would play.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSound.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/core/GameObject.h"
#include "testkit/Signal.h"

namespace motorua {
namespace {

constexpr int kRate = 48000;
constexpr int kPerFrame = kRate / 60;  // the World's virtual frame is 1/60 s

struct LoopbackFixture : ::testing::Test {
  World w;
  std::unique_ptr<OpenAlBackend> al;
  std::vector<float> left;  // the left channel of everything rendered

  void SetUp() override {
    auto opened = OpenAlBackend::openLoopback(kRate);
    if (!opened) GTEST_SKIP() << opened.error();
    al = std::move(opened.value());
    w.systemOrAdd<AudioWorld>().setBackend(al.get());
  }
  void TearDown() override {
    if (auto* aw = w.system<AudioWorld>()) aw->setBackend(nullptr);
  }
  AudioSource& source(const char* clip, bool loop = false) {
    auto& s = w.createObject("Source").addComponent<AudioSource>();
    s.setClip(w.systemOrAdd<AudioWorld>().clip(clip).value());
    s.loop = loop;
    return s;
  }
  /// Runs frames and renders each frame's worth of sound after it; returns where it began.
  size_t run(double seconds) {
    size_t start = left.size();
    std::vector<float> buffer(2 * kPerFrame);
    for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) {
      w.frame();
      al->render(buffer.data(), kPerFrame);
      for (int k = 0; k < kPerFrame; ++k) left.push_back(buffer[2 * k]);
    }
    return start;
  }
  double rms(size_t from, size_t count) const {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += left[i] * left[i];
    return std::sqrt(sum / static_cast<double>(count));
  }
  /// Rising zero crossings per second over a stretch.
  double frequency(size_t from, size_t count) const {
    int crossings = 0;
    for (size_t i = from + 1; i < from + count; ++i)
      if (left[i - 1] < 0 && left[i] >= 0) ++crossings;
    return crossings * static_cast<double>(kRate) / static_cast<double>(count);
  }
};

// blip.wav rises from 0.1 to 0.9 over 0.25 s, so every restart is a sharp drop.
TEST_F(LoopbackFixture, ALoopingClipRepeatsAndAPlainOneFallsSilent) {
  auto& s = source("front/blip.wav", true);
  s.play();
  size_t start = run(1.0);
  std::vector<size_t> drops;
  for (size_t i = start + 1; i < left.size(); ++i)
    if (left[i - 1] - left[i] > 0.2f) drops.push_back(i);
  ASSERT_GE(drops.size(), 3u) << "the clip restarts every 0.25 s";
  for (size_t k = 1; k < drops.size(); ++k)
    EXPECT_NEAR(static_cast<double>(drops[k] - drops[k - 1]), 0.25 * kRate, 64);
  EXPECT_TRUE(s.isPlaying());

  s.loop = false;
  s.play();
  size_t again = run(0.5);
  EXPECT_GT(rms(again + kRate / 20, kRate / 10), 0.05) << "plays once";
  EXPECT_LT(rms(again + kRate * 3 / 10, kRate / 10), 1e-4) << "then stays silent";
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(LoopbackFixture, PitchChangesThePlaybackRate) {
  auto& s = source("front/tone440.wav", true);
  struct Case {
    float pitch;
    double hertz;
  };
  for (Case c : {Case{1, 440}, Case{2, 880}, Case{0.5f, 220}}) {
    s.pitch = c.pitch;
    s.play();
    size_t start = run(0.3);
    // Skip the first frame: the new pitch and the restart land there.
    EXPECT_NEAR(frequency(start + kPerFrame, kRate / 4 - kPerFrame), c.hertz, c.hertz * 0.02)
        << c.pitch;
  }
}

// ramp.wav rises steadily over a second, so the level heard tells the position in the clip.
TEST_F(LoopbackFixture, PauseAndResumeKeepThePosition) {
  auto& s = source("front/ramp.wav");
  s.play();
  size_t start = run(0.4);
  float first = left[start + kPerFrame / 2];  // near the start of the clip
  float beforePause = left.back();
  s.pause();
  size_t paused = run(0.3);
  EXPECT_LT(rms(paused + kPerFrame, kRate / 5), 1e-4) << "silent while paused";
  s.unPause();
  size_t resumed = run(0.2);
  size_t firstSound = resumed;
  while (firstSound < left.size() && std::abs(left[firstSound]) < 1e-3f) ++firstSound;
  ASSERT_LT(firstSound, left.size());
  // Skip the device's short fade-in before comparing levels.
  float afterResume = left[firstSound + 256];
  EXPECT_NEAR(afterResume, beforePause, 0.03) << "carries on where it paused";
  EXPECT_GT(afterResume - first, 0.15) << "and not from the start";
}

TEST_F(LoopbackFixture, MixerVolumeScalesTheOutput) {
  auto& mixer = w.createObject("Mixer").addComponent<AudioMixer>();
  auto& s = source("front/tone440.wav", true);
  s.play();
  size_t full = run(0.3);
  double reference = rms(full + kPerFrame * 2, kRate / 5);
  ASSERT_GT(reference, 0.05);
  struct Case {
    float db;
    double ratio;
  };
  for (Case c : {Case{-6.0206f, 0.5}, Case{-20, 0.1}, Case{-80, 0}}) {
    mixer.setFloat("Volume", c.db);
    size_t at = run(0.3);
    EXPECT_NEAR(rms(at + kPerFrame * 2, kRate / 5) / reference, c.ratio, 0.01) << c.db;
  }
}

// The engine streams from its voice: the mix carries its note, at the pitch its revolutions
// give, without gaps, and falls silent when the component is switched off.
TEST_F(LoopbackFixture, AnEngineStreamsItsNoteAndFallsSilentWhenOff) {
  auto& e = w.createObject("Engine").addComponent<EngineSound>();
  e.spatialBlend = 0;
  e.gasPedalPressed = true;
  e.settings.cylinders = 4;
  for (float rpm : {1500.0f, 4500.0f}) {
    e.engineRPM = rpm;
    run(0.3);
    size_t at = run(0.5);
    std::span<const float> heard(left.data() + at, kRate / 2);
    EXPECT_NEAR(test::strongestFrequency(heard, kRate, 10, 1000), rpm / 30.0, rpm / 30.0 * 0.03)
        << rpm;
    // A stream that ran dry would show as runs of silence.
    auto level = test::envelope(heard, kPerFrame / 4);
    EXPECT_GT(*std::min_element(level.begin(), level.end()), 0.01) << rpm;
  }
  e.setEnabled(false);
  run(0.2);
  size_t off = run(0.3);
  EXPECT_LT(rms(off, kRate / 4), 1e-4);
}

}  // namespace
}  // namespace motorua
