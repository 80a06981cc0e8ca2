// The siren generator and its checked-in sounds never drift apart, and each sound is a seamless
// loop that sweeps between its pitches.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/audio/AudioClip.h"
#include "tools/sirengen/SirenGen.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, since the result is compared with generated WAV data. A file
// that cannot be opened reads as an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SirenGen, RegeneratingGivesTheCheckedInSoundsWhichLoopWithoutAClick) {
  auto files = motorua::sirengen::generate(slurp(MOTORUA_SIREN_PARAMS));
  ASSERT_TRUE(files.ok()) << files.error();
  ASSERT_EQ(files.value().size(), 2u);
  for (auto& [path, bytes] : files.value()) {
    fs::path checkedIn = fs::path(MOTORUA_CONTENT_DIR) / path;
    // A plain true/false check on the comparison keeps a mismatch from printing two whole WAV
    // files into the test log.
    ASSERT_TRUE(slurp(checkedIn) == bytes) << path << ": run motorua_sirengen";
    auto clip = motorua::loadWav(checkedIn.string(), path);
    ASSERT_TRUE(clip.ok()) << clip.error();
    const auto& s = clip.value()->samples;
    // The loop below and front() and back() need samples to work on; an empty or tiny clip would
    // prove nothing about the seam.
    ASSERT_GT(s.size(), 1000u);
    // Wrapping from the last sample to the first is no larger a step than the sound's own.
    int biggest = 0;
    for (size_t i = 1; i < s.size(); ++i) biggest = std::max(biggest, std::abs(s[i] - s[i - 1]));
    // With a largest inner step of 900, a last sample of 300 and a first of -500 pass, as the wrap
    // is a step of 800.
    EXPECT_LE(std::abs(s.front() - s.back()), biggest) << path;
    // A silent clip would pass the seam check as 0 <= 0, so some movement is required too.
    EXPECT_GT(biggest, 0) << path;
  }
}

TEST(SirenGen, ThePitchRisesAndFallsBetweenLowAndHigh) {
  auto files = motorua::sirengen::generate(R"({"sampleRate": 22050, "sirens": [
      {"file": "a.wav", "low": 500, "high": 1500, "sweep": 2, "sweeps": 1, "level": 0.5}]})");
  ASSERT_TRUE(files.ok()) << files.error();
  // The process id keeps test runs going on at the same time from writing the same file.
  fs::path tmp = fs::temp_directory_path() / ("siren-" + std::to_string(::getpid()) + ".wav");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before loadWav opens it.
  std::ofstream(tmp, std::ios::binary) << files.value()["a.wav"];
  auto clip = motorua::loadWav(tmp.string(), "a");
  fs::remove(tmp);
  ASSERT_TRUE(clip.ok()) << clip.error();
  const auto& s = clip.value()->samples;
  // One sweep of 2 seconds at 22050 samples a second is 44100 samples.
  ASSERT_EQ(s.size(), 44100u);
  // Rising zero crossings over a tenth of a second give the pitch there.
  auto pitchAt = [&](double seconds) {
    // The window is 2205 samples, a tenth of a second, so 55 crossings mean 550 Hz. The pitch
    // moves inside the window, which is why the expected values lie between the sweep's ends and
    // not on 500 or 1500.
    size_t from = static_cast<size_t>(seconds * 22050), to = from + 2205, n = 0;
    for (size_t i = from + 1; i < to; ++i) n += s[i - 1] < 0 && s[i] >= 0;
    return n * 10.0;
  };
  EXPECT_NEAR(pitchAt(0.0), 550, 60) << "starts low";
  EXPECT_NEAR(pitchAt(0.95), 1450, 60) << "high at the middle";
  EXPECT_NEAR(pitchAt(1.9), 550, 60) << "low again at the end";
  int peak = 0;
  for (auto v : s) peak = std::max(peak, std::abs(int(v)));
  EXPECT_NEAR(peak, 0.5 * 32767, 400);
}

TEST(SirenGen, BadParametersAreRefusedNamingThem) {
  // Each row pairs parameters with the text its error must contain. The first row also has an
  // empty siren list, yet must name 'sampleRate', so the order of the checks matters.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"sirens": []})", "'sampleRate'"},
      {R"({"sampleRate": 22050, "sirens": []})", "'sirens'"},
      {R"({"sampleRate": 22050, "sirens": [{"file": "a.wav", "low": 900, "high": 800,
           "sweep": 1, "sweeps": 1, "level": 1}]})",
       "'sirens[0].low'"},
      {R"({"sampleRate": 22050, "sirens": [{"file": "a.wav", "low": 500, "high": 800,
           "sweep": 1, "sweeps": 1, "level": 2}]})",
       "'sirens[0].level'"},
  };
  for (auto [params, fragment] : cases) {
    auto r = motorua::sirengen::generate(params);
    ASSERT_FALSE(r.ok()) << fragment;
    EXPECT_NE(r.error().find(fragment), std::string::npos) << r.error();
  }
}

}  // namespace
