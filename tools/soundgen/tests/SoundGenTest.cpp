// The generator and its checked-in clips never drift apart, and the clips are what the game
// expects of them: seamless loops, a slowing-down clip that ends, engine clips at their pitch.

#include "tools/soundgen/SoundGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "testkit/Signal.h"

namespace motorua {
namespace {

namespace fs = std::filesystem;

// An unreadable file gives empty text, which generate() refuses as not being a JSON object, so the
// failure shows up in clips().
std::string recipes() {
  std::ifstream in(MOTORUA_SOUND_RECIPES, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The clips are generated once per process and shared by the tests, which must not change them. If
// generation fails, the tests that call this report the error and get an empty map, since there is
// no value to return.
const std::map<std::string, soundgen::Clip>& clips() {
  static const auto made = soundgen::generate(recipes());
  EXPECT_TRUE(made.ok()) << made.error();
  static const std::map<std::string, soundgen::Clip> empty;
  return made.ok() ? made.value() : empty;
}

std::vector<float> floats(const soundgen::Clip& c) {
  std::vector<float> x;
  for (auto s : c.samples) x.push_back(s / 32767.0f);
  return x;
}

TEST(SoundGen, RegeneratingFromTheRecipesGivesTheCheckedInClips) {
  // Without this an empty map would skip the loop and the test would pass having compared nothing.
  ASSERT_FALSE(clips().empty());
  for (auto& [path, clip] : clips()) {
    auto file = loadWav((fs::path(MOTORUA_CONTENT_DIR) / path).string(), path);
    ASSERT_TRUE(file.ok()) << path << " is generated but not checked in: run motorua_soundgen";
    const AudioClip& in = *file.value();
    EXPECT_EQ(in.sampleRate, clip.sampleRate) << path;
    EXPECT_EQ(in.channels, 1) << path;
    // The sizes must match before the comparison below, which uses one index for both clips.
    ASSERT_EQ(in.samples.size(), clip.samples.size()) << path;
    // Another compiler's last bit of rounding may differ; more than that is drift.
    int off = 0;
    // Differences are counted so that a drifted clip gives one message, not thousands. A sample
    // that is off by 1 passes; off by 2 counts.
    for (size_t i = 0; i < clip.samples.size(); ++i)
      off += std::abs(in.samples[i] - clip.samples[i]) > 1 ? 1 : 0;
    EXPECT_EQ(off, 0) << path << " differs from what tools/soundgen makes: run motorua_soundgen";
  }
}

TEST(SoundGen, LoopsJoinWithoutAClickAndTheSlowingDownClipFadesOut) {
  for (const char* path :
       {"sound/parado.wav", "sound/corte.wav", "sound/motor.wav", "sound/raspar.wav"}) {
    auto x = floats(clips().at(path));
    ASSERT_GT(x.size(), 100u);
    // The last 50 samples followed by the first 50 put the join in the middle, as a player hears
    // it when the clip wraps.
    std::vector<float> seam(x.end() - 50, x.end());
    seam.insert(seam.end(), x.begin(), x.begin() + 50);
    // The step at the join may exceed the clip's own largest by a fifth: with 0.10 inside the
    // clip, up to 0.12 passes.
    EXPECT_LE(test::largestStep(seam), test::largestStep(x) * 1.2) << path;
  }
  auto slowing = floats(clips().at("sound/reduzindo.wav"));
  // The limit of 0.001 is about 32 steps of a 16-bit sample.
  EXPECT_LT(std::abs(slowing.back()), 1e-3) << "ends in silence, so the idle can follow";
  // The first third must be audible; otherwise a wholly silent clip would pass the check on its
  // end.
  EXPECT_GT(test::rms(std::span<const float>(slowing).first(slowing.size() / 3)), 0.05);
}

TEST(SoundGen, EngineClipsSoundTheirRevolutions) {
  // In a four-stroke engine each cylinder fires every second turn: 900 rpm is 15 turns a second,
  // times 4 cylinders, halved, gives 30.
  const auto& idle = clips().at("sound/parado.wav");
  // A four-cylinder at 900 rpm fires at 30 Hz.
  EXPECT_NEAR(test::strongestFrequency(floats(idle), idle.sampleRate, 10, 400), 30, 1);
  const auto& rising = clips().at("sound/acelerando.wav");
  auto x = floats(rising);
  // The pitch moves through the whole clip, so only its first and last quarters are measured,
  // where it has changed the least from its ends.
  const size_t quarter = x.size() / 4;
  std::span<const float> all(x);
  const double early =
      test::strongestFrequency(all.subspan(0, quarter), rising.sampleRate, 20, 400);
  const double late =
      test::strongestFrequency(all.subspan(3 * quarter), rising.sampleRate, 20, 400);
  // More than doubling is required, so 40 Hz early needs over 80 late; a small wander in the
  // measurement cannot pass as a rise.
  EXPECT_GT(late, early * 2) << early << " Hz then " << late << " Hz";
}

TEST(SoundGen, BadRecipesAreRefusedNamingTheClip) {
  // Each row pairs a recipe with text its error must contain. The rows with a clip break a single
  // thing, so no earlier check can answer in place of the one meant.
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "not a JSON object"},
      {R"({"clips": {}})", "'clips'"},
      {R"({"rate": 100, "clips": []})", "'rate'"},
      {R"({"clips": [{"path": "../x.wav", "kind": "blip"}]})", "'../x.wav'"},
      {R"({"clips": [{"path": "sound/a.wav", "kind": "tuba"}]})", "unknown kind"},
      {R"({"clips": [{"path": "sound/a.wav", "kind": "blip", "seconds": -1}]})", "'seconds'"},
  };
  for (auto [text, says] : cases) {
    auto r = soundgen::generate(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_NE(r.error().find(says), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace motorua
