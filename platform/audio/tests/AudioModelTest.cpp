/*
 * Checks clip loading, playback time, mixer gain and content loading on a World, without listening
 * to samples. Each test gets a fresh World from AudioFixture, moves time on with frame() and
 * runFor(), and judges the result by isPlaying(), time() and effectiveGain(). Because playback
 * moves in whole frames, positions after a run are compared with a tolerance of one and a half
 * frames.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioWorld.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"

namespace motorua {
namespace {

// content/front/blip.wav is a 0.25 s ramp, ramp.wav 1 s, tone440.wav 0.5 s of 440 Hz,
// all mono 16-bit at 48 kHz.
struct AudioFixture : ::testing::Test {
  World w;
  AudioFixture() { registerAudioTypes(w.types()); }
  AudioWorld& aw() { return w.systemOrAdd<AudioWorld>(); }
  // Each call makes a new object with a source that has its clip but has not been told to play.
  AudioSource& source(const char* clip, bool loop = false) {
    auto& s = w.createObject("Source").addComponent<AudioSource>();
    auto c = aw().clip(clip);
    EXPECT_TRUE(c.ok()) << c.error();
    s.setClip(c.value());
    s.loop = loop;
    return s;
  }
};

TEST_F(AudioFixture, ClipsLoadFromContentOnce) {
  auto blip = aw().clip("front/blip.wav");
  ASSERT_TRUE(blip.ok()) << blip.error();
  EXPECT_EQ(blip.value()->sampleRate, 48000);
  EXPECT_EQ(blip.value()->channels, 1);
  // 12000 frames at 48000 per second.
  EXPECT_DOUBLE_EQ(blip.value()->length(), 0.25);
  // The values are pointers, so equality means the second request returned the same clip and not
  // an equal copy.
  EXPECT_EQ(aw().clip("front/blip.wav").value(), blip.value());
  EXPECT_FALSE(aw().clip("front/none.wav").ok());
  EXPECT_FALSE(aw().clip("build.json").ok()) << "not a sound file";
}

TEST_F(AudioFixture, ClipNamesThatLeaveTheContentAreRefused) {
  // The last name is built with an explicit length; from a bare literal the string would end at
  // the NUL and name a valid clip.
  const std::pair<std::string, const char*> cases[] = {
      {"front/../front/blip.wav", "a path that leaves its folder"},
      {std::string(MOTORUA_CONTENT_DIR) + "/front/blip.wav", "an absolute path"},
      {std::string("front/blip.wav\0.txt", 18), "a NUL byte in the name"},
  };
  for (auto& [name, reason] : cases) {
    auto c = aw().clip(name);
    ASSERT_FALSE(c.ok()) << name;
    EXPECT_NE(c.error().find(reason), std::string::npos) << c.error();
  }
}

TEST_F(AudioFixture, AClipWithoutLoopEndsAndALoopingOneWrapsAround) {
  struct Case {
    bool loop;
    float pitch;
    double seconds;
    bool playing;
    double time;  // seconds into the clip afterwards
  };
  // Clip time is seconds × pitch, and a loop takes off whole lengths of 0.25 s: 1.1 s leaves 0.1
  // after four rounds, and 0.6 s at pitch 0.5 is 0.3, which leaves 0.05. Without a loop, 0.15 s at
  // pitch 2 is also 0.3, past the end, so the source stops and its time reads 0.
  for (Case c : {Case{false, 1, 0.2, true, 0.2}, Case{false, 1, 0.3, false, 0},
                 Case{true, 1, 0.3, true, 0.05}, Case{true, 1, 1.1, true, 0.1},
                 Case{false, 2, 0.1, true, 0.2}, Case{false, 2, 0.15, false, 0},
                 Case{true, 0.5, 0.6, true, 0.05}}) {
    auto& s = source("front/blip.wav", c.loop);
    s.pitch = c.pitch;
    s.play();
    w.frame();  // the clip starts at this frame's mix
    w.runFor(c.seconds);
    EXPECT_EQ(s.isPlaying(), c.playing) << c.loop << " " << c.pitch << " " << c.seconds;
    // One and a half frames at 60 per second, 0.025 s, scaled by pitch because a faster clip
    // covers more of itself per frame.
    EXPECT_NEAR(s.time(), c.time, 1.5 / 60 * c.pitch) << c.loop << " " << c.seconds;
    w.destroy(s.gameObject());
  }
}

TEST_F(AudioFixture, PauseKeepsThePositionAndResumeCarriesOnFromIt) {
  // The ramp lasts 1 s, so the 0.6 s played here in total never reaches its end.
  auto& s = source("front/ramp.wav");
  s.unPause();
  EXPECT_FALSE(s.isPlaying()) << "resume does not start a stopped source";
  s.play();
  w.runFor(0.4);
  s.pause();
  double at = s.time();
  EXPECT_GT(at, 0.35);
  EXPECT_FALSE(s.isPlaying()) << "a paused source reports not playing";
  w.runFor(0.5);
  // Exact on purpose: a paused position must not drift at all in half a second.
  EXPECT_DOUBLE_EQ(s.time(), at);
  s.unPause();
  EXPECT_TRUE(s.isPlaying());
  w.runFor(0.2);
  EXPECT_NEAR(s.time(), at + 0.2, 1.5 / 60);
  s.play();
  EXPECT_EQ(s.time(), 0) << "play starts over";
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  s.unPause();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioFixture, InactiveOrDisabledSourcesStaySilentAndDeactivationStopsThem) {
  auto& s = source("front/ramp.wav");
  s.setEnabled(false);
  // A play call on a disabled source is dropped, not kept for later, which is why play() is called
  // again after enabling.
  s.play();
  EXPECT_FALSE(s.isPlaying());
  s.volume = 0.3f;  // still writable while off
  s.pitch = 1.5f;
  EXPECT_EQ(aw().effectiveGain(s), 0);
  s.setEnabled(true);
  s.play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FLOAT_EQ(aw().effectiveGain(s), 0.3f);
  s.gameObject().setActive(false);
  EXPECT_FALSE(s.isPlaying());
  s.play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(w.log().entries().empty()) << "no log noise from silent plays";
}

TEST_F(AudioFixture, MixerVolumeIsDecibelsAndScalesEveryRoutedSource) {
  auto& s = source("front/tone440.wav");
  s.volume = 0.8f;
  EXPECT_FLOAT_EQ(aw().effectiveGain(s), 0.8f) << "no mixer: unchanged";
  // The source names no output, yet it follows this mixer from here on.
  auto& mixer = w.createObject("Mixer").addComponent<AudioMixer>();
  struct Case {
    float db;
    float gain;
  };
  // Gain is 10^(dB / 20): −6.0206 dB halves, −20 dB leaves a tenth. At −80 dB the formula's 0.0001
  // is within the tolerance of the 0 expected.
  for (Case c : {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-20, 0.1f}, Case{6.0206f, 2}, Case{-80, 0},
                 Case{-120, 0}}) {
    ASSERT_TRUE(mixer.setFloat("Volume", c.db));
    float back = 1;
    ASSERT_TRUE(mixer.getFloat("Volume", back));
    EXPECT_EQ(back, c.db);
    EXPECT_NEAR(aw().effectiveGain(s), 0.8f * c.gain, 1e-4) << c.db;
  }
  EXPECT_FALSE(mixer.setFloat("volume", 0)) << "exposed names are exact";
  float unused;
  EXPECT_FALSE(mixer.getFloat("Pitch", unused));

  // A source sent to another mixer follows that one.
  auto& music = w.createObject("Music").addComponent<AudioMixer>();
  music.setFloat("Volume", -6.0206f);
  // The first mixer still stands at −120 dB, so a gain of 0.8 × 0.5 = 0.4 shows that it no longer
  // has a say.
  s.output = &music;
  EXPECT_NEAR(aw().effectiveGain(s), 0.4f, 1e-4);
}

// The source names its mixer by the name of a child object that comes later in the same text, so
// the reference has to resolve once both exist. No play() is called: playOnAwake alone starts it.
TEST_F(AudioFixture, SourcesLoadFromContentAndPlayOnAwake) {
  auto loaded = w.content().instantiateText(R"({"name": "Radio", "components": [
      {"type": "AudioSource", "clip": "front/tone440.wav", "loop": true, "playOnAwake": true,
       "volume": 0.7, "output": "Mixer"}],
      "children": [{"name": "Mixer", "components": [{"type": "AudioMixer", "Volume": -6}]}]})",
                                            "inline", nullptr);
  ASSERT_TRUE(loaded.ok()) << loaded.error()[0].describe();
  auto* s = loaded->at(0)->getComponent<AudioSource>();
  ASSERT_NE(s->clip(), nullptr);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(s->loop);
  // −6 dB is a factor of about 0.501, so roughly 0.351 is expected.
  EXPECT_NEAR(aw().effectiveGain(*s), 0.7f * std::pow(10.0f, -6 / 20.0f), 1e-4);

  auto broken = w.content().instantiateText(
      R"({"name": "Broken", "components": [{"type": "AudioSource", "clip": "front/x.wav"}]})",
      "inline", nullptr);
  EXPECT_TRUE(broken.ok()) << "a missing clip leaves the source silent, not the object unmade";
  EXPECT_TRUE(w.log().contains("front/x.wav", LogLevel::Error));
}

}  // namespace
}  // namespace motorua
