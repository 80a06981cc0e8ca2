// The engine voice rendered offline: its pitch follows the revolutions, the limiter gates it,
// the throttle loads it, stepped inputs never click, and bad inputs never reach the output.

#include "platform/audio/EngineSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "testkit/Signal.h"

namespace motorua {
namespace {

constexpr int kRate = 48000;

// One synth that keeps its smoothed state from run to run, so a test can settle it with one call
// and measure with the next. The fixed seed makes each result repeatable.
struct Render {
  EngineSynth synth;
  explicit Render(EngineSynthSettings s = {}, std::uint32_t seed = 7) : synth(kRate, seed, s) {}
  std::vector<float> run(const EngineInputs& in, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    // In frame-sized pieces, as a mixer asks for them.
    for (std::size_t i = 0; i < out.size(); i += 512)
      synth.render(in, out.data() + i,
                   static_cast<int>(std::min<std::size_t>(512, out.size() - i)));
    return out;
  }
};

// Full gain and no road speed, so wind and tyre noise stay out of the measurement unless a test
// sets a speed.
EngineInputs running(float rpm, bool gas = true) {
  EngineInputs in;
  in.rpm = rpm;
  in.gasPedal = gas;
  in.gain = 1;
  return in;
}

TEST(EngineSynth, FundamentalFollowsRevolutionsAndCylinders) {
  for (int cylinders : {1, 2, 4}) {
    EngineSynthSettings s;
    s.cylinders = cylinders;
    for (float rpm : {1000.0f, 2500.0f, 4000.0f, 5500.0f, 6500.0f}) {
      for (bool gas : {true, false}) {
        // A fresh synth per case: the revolutions glide from 0 each time and not from the previous
        // case's note.
        Render r(s);
        r.run(running(rpm, gas), 0.4);  // the glide up from 0 settles
        auto x = r.run(running(rpm, gas), 0.5);
        // Four cylinders at 6500 rpm fire at about 216.7 Hz. The slowest case, one cylinder at
        // 1000 rpm, gives 8.3 Hz, only some four periods in the half second measured.
        const double expected = rpm / 60.0 * cylinders / 2.0;
        const double found = test::strongestFrequency(x, kRate, 5, 2000);
        EXPECT_NEAR(found, expected, expected * 0.03)
            << cylinders << " cylinders at " << rpm << " rpm, gas " << gas;
      }
    }
  }
}

TEST(EngineSynth, LimiterGatesAboveItsThresholdOnlyWhenSwitchedOn) {
  struct Case {
    float rpm;
    bool switchOn;
    bool gates;
  };
  // The default settings put the threshold at 6800 and the cut rate at 20 per second, which the
  // bounds of 15 and 25 below enclose.
  const Case cases[] = {
      {6950, true, true},  // where the bridge's revolutions settle under full throttle
      {6800, true, true},  // the threshold itself
      {6950, false, false},
      {6000, true, false},
  };
  for (const Case& c : cases) {
    Render r;
    EngineInputs in = running(c.rpm);
    in.useLimiter = c.switchOn;
    // The limiter acts on revolutions that climb from 0, so the first part is thrown away.
    r.run(in, 0.4);
    auto x = r.run(in, 1.0);
    const double rate = test::gateRate(x, kRate);
    if (c.gates) {
      EXPECT_GE(rate, 15) << c.rpm << " rpm";
      EXPECT_LE(rate, 25) << c.rpm << " rpm";
    } else {
      EXPECT_EQ(rate, 0) << c.rpm << " rpm, switch " << c.switchOn;
    }
  }
}

TEST(EngineSynth, ThrottleIsLouderAndShiftingDips) {
  for (float rpm : {1200.0f, 3000.0f, 6000.0f}) {
    // Each level comes from a new synth with the same seed, so the inputs alone make the
    // difference.
    auto level = [&](bool gas, bool shifting) {
      Render r;
      EngineInputs in = running(rpm, gas);
      in.shifting = shifting;
      r.run(in, 0.4);
      return test::rms(r.run(in, 0.3));
    };
    const double open = level(true, false), closed = level(false, false);
    EXPECT_GT(open, closed * 1.4) << rpm;
    EXPECT_LT(level(true, true), open * 0.5) << "the ignition cut at " << rpm;
  }
}

TEST(EngineSynth, SilentWithoutGainOrRevolutionsAndWindGrowsWithSpeed) {
  struct Case {
    const char* what;
    float rpm, gain, speed;
    double atMost;
  };
  // Without gain the peak must be exactly 0, even with the engine turning and wind at speed 100. A
  // stopped engine at full gain may leave a trace of up to 1e-6.
  const Case cases[] = {
      {"no gain", 4000, 0, 100, 0},
      {"stopped engine, standing", 0, 1, 0, 1e-6},
  };
  for (const Case& c : cases) {
    Render r;
    EngineInputs in = running(c.rpm);
    in.gain = c.gain;
    in.speed = c.speed;
    in.maxSpeed = 250;
    EXPECT_LE(test::peakAbs(r.run(in, 0.5)), c.atMost) << c.what;
  }
  // With the engine at 0 rpm, what remains is the noise that road speed makes.
  auto road = [](float speed) {
    Render r;
    EngineInputs in = running(0);
    in.speed = speed;
    in.maxSpeed = 250;
    r.run(in, 0.5);
    return test::rms(r.run(in, 0.3));
  };
  EXPECT_GT(road(250), road(100) * 2);
  EXPECT_GT(road(100), 0);
}

// Each input steps between two frames as the game writes them; the largest step between
// neighbouring samples stays near what the steady notes on either side have of their own.
TEST(EngineSynth, SteppedInputsDoNotClick) {
  EngineInputs low = running(1000, false), high = running(6500, true);
  high.speed = 250;
  high.maxSpeed = low.maxSpeed = 250;
  // These start as copies of high and change one input each, so a click points to that input.
  EngineInputs silent = high, shift = high, lifted = high, still = high;
  silent.gain = 0;
  shift.shifting = true;
  lifted.gasPedal = false;
  still.speed = 0;
  struct Case {
    const char* what;
    EngineInputs from, to;
  };
  const Case cases[] = {
      {"everything up", low, high},
      {"everything down", high, low},
      {"fade in", silent, high},
      {"fade out", high, silent},
      {"shift", high, shift},
      {"shift ends", shift, high},
      {"throttle lifted", high, lifted},
      {"throttle opened", lifted, high},
      {"stopped dead", high, still},
  };
  // The largest step between neighbouring samples that a settled note has by itself; the louder
  // and brighter the note, the larger it is.
  auto steadyStep = [](const EngineInputs& in) {
    Render r;
    r.run(in, 0.5);
    return test::largestStep(r.run(in, 0.5));
  };
  for (const Case& c : cases) {
    // The transition is held to the rougher of its two ends plus a quarter, because a fixed limit
    // would be too strict for one case or too loose for another.
    const double own = std::max(steadyStep(c.from), steadyStep(c.to));
    Render r;
    auto before = r.run(c.from, 0.5);
    auto after = r.run(c.to, 0.2);
    // The last 2000 samples before the change are joined on, so the seam between the two runs is
    // measured too.
    std::vector<float> joined(before.end() - 2000, before.end());
    joined.insert(joined.end(), after.begin(), after.end());
    EXPECT_LE(test::largestStep(joined), own * 1.25) << c.what;
  }
}

TEST(EngineSynth, BadInputsAreClampedAndTheOutputStaysInRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EngineInputs bad;
  bad.rpm = nan;
  bad.speed = -inf;
  bad.maxSpeed = nan;
  // An infinite gain becomes 0 and not the upper limit of 1: a value that is not finite counts as
  // no value.
  bad.gain = inf;
  EngineInputs s = bad.sanitized();
  EXPECT_EQ(s.rpm, 0);
  EXPECT_EQ(s.speed, 0);
  EXPECT_EQ(s.maxSpeed, 0);
  EXPECT_EQ(s.gain, 0);
  EngineInputs huge = running(1e9f);
  huge.speed = 1e9f;
  huge.maxSpeed = 1;
  EXPECT_EQ(huge.sanitized().rpm, 20000);

  // The raw inputs go straight to render(), without a call to sanitized(), so the synth has to
  // cope with them by itself.
  for (const EngineInputs& in : {bad, huge, running(-500)}) {
    Render r;
    for (float v : r.run(in, 0.3)) {
      // ASSERT ends the test at the first bad sample; EXPECT could report thousands.
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_LE(std::abs(v), 1.0f);
    }
  }
}

TEST(EngineSynth, SameSeedSameSamples) {
  EngineInputs in = running(3000);
  in.speed = 100;
  in.maxSpeed = 250;
  // The vectors are compared exactly, sample by sample. A different seed changes just the random
  // part, which is enough to make them unequal.
  auto a = Render({}, 3).run(in, 0.2), b = Render({}, 3).run(in, 0.2),
       c = Render({}, 4).run(in, 0.2);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// Pops are short broadband bursts: they roughen the output far beyond the engine's own hiss.
TEST(EngineSynth, CracklePopsAfterALiftAtHighRevolutionsAndInLimiterCuts) {
  struct Case {
    const char* what;
    float rpm;
    bool lift, limiter;
    bool pops;
  };
  // By default the pops need a lift above 4000 rpm or the limiter's cuts from 6800 rpm. The last
  // two rows turn crackle on but miss a condition: too few revolutions, or no lift.
  const Case cases[] = {
      {"lift at 6000 rpm", 6000, true, false, true},
      {"limiter cuts", 6950, false, true, true},
      {"lift at 2500 rpm", 2500, true, false, false},
      {"held at 6000 rpm", 6000, false, false, false},
  };
  for (const Case& c : cases) {
    // Both renders share seed and inputs apart from the crackle switch, so their ratio cancels the
    // roughness of the engine and of the limiter's own cuts.
    auto after = [&](bool crackle) {
      Render r;
      EngineInputs in = running(c.rpm);
      in.useLimiter = c.limiter;
      in.crackle = crackle;
      r.run(in, 0.5);
      // The lift counts as a change from open to closed, so the throttle must be open during the
      // run before it, which also brings the revolutions up.
      in.gasPedal = !c.lift;
      return test::roughness(r.run(in, 0.3));
    };
    // A ratio near 1 means the switch made no difference; the gap between 1.1 and 2 keeps noise
    // from deciding a case.
    const double ratio = after(true) / after(false);
    if (c.pops)
      EXPECT_GT(ratio, 2) << c.what;
    else
      EXPECT_LT(ratio, 1.1) << c.what;
  }
}

}  // namespace
}  // namespace motorua
