// The engine-sound component: what its voice gets each frame, and silence when it cannot be
// heard.

#include "platform/audio/EngineSound.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioWorld.h"
#include "platform/core/GameObject.h"
#include "testkit/Signal.h"

namespace motorua {
namespace {

constexpr int kRate = 48000;

// Members are built in the order they stand: the world, the bike, its child, then the component on
// that child. Reordering them would use a reference before it is bound.
struct EngineFixture : ::testing::Test {
  World w;
  GameObject& bike = w.createObject("Bike");
  GameObject& engineObject = w.createObject("Engine", &bike);
  EngineSound& engine = engineObject.addComponent<EngineSound>();

  EngineFixture() {
    engine.engineRPM = 3000;
    engine.gasPedalPressed = true;
    engine.volume = 0.5f;
  }
  // Measures the second half of the render, where the smoothing has mostly settled: of 14400
  // samples in 0.3 s, the last 7200 count.
  double level(double seconds = 0.3) {
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
    engine.renderOffline(x.data(), static_cast<int>(x.size()), kRate);
    return test::rms(std::span<const float>(x).subspan(x.size() / 2));
  }
};

TEST_F(EngineFixture, TheVoiceGetsTheInputsAtTheAudioStageThroughTheMixer) {
  auto& mixer = w.createObject("Mixer").addComponent<AudioMixer>();
  mixer.setFloat("Volume", -6.0206f);
  engine.currentSpeed = 40;
  engine.maxSpeed = 250;
  engine.isShifting = true;
  engine.useRPMLimit = true;
  // The parameters are read back after a whole frame, since that is when the component publishes
  // them.
  w.frame();
  const EngineInputs in = engine.voice()->params.read();
  EXPECT_EQ(in.rpm, 3000);
  EXPECT_TRUE(in.gasPedal);
  EXPECT_EQ(in.speed, 40);
  EXPECT_EQ(in.maxSpeed, 250);
  EXPECT_TRUE(in.shifting);
  EXPECT_TRUE(in.useLimiter);
  EXPECT_FALSE(in.crackle) << "no companion";
  EXPECT_NEAR(in.gain, 0.25, 1e-3) << "volume 0.5 through a mixer at half";

  // The component's field keeps the −10; what is checked is the value on the voice's side.
  engine.engineRPM = -10;  // a bad value from the game never reaches the voice
  w.frame();
  EXPECT_EQ(engine.voice()->params.read().rpm, 0);
}

TEST_F(EngineFixture, SilentWhileDisabledOrInactiveAndHeardAgainAfter) {
  const double heard = level();
  ASSERT_GT(heard, 0.02);
  struct Case {
    const char* what;
    std::function<void(bool)> hide;
  };
  // Takes true to hide the engine and false to bring it back, so all three ways run through the
  // same steps.
  const Case cases[] = {
      {"component disabled", [&](bool off) { engine.setEnabled(!off); }},
      {"object inactive", [&](bool off) { engineObject.setActive(!off); }},
      {"parent inactive", [&](bool off) { bike.setActive(!off); }},
  };
  for (const Case& c : cases) {
    c.hide(true);
    // inputs() shows the zero gain at once, while the voice still needs the render below to fade.
    EXPECT_EQ(engine.inputs().gain, 0) << c.what;
    level(0.2);  // fades out
    EXPECT_LT(level(), 1e-6) << c.what;
    c.hide(false);
    // Lets the voice fade back in before its level is compared; the 0.8 leaves room for noise and
    // jitter.
    level(0.2);
    EXPECT_GT(level(), heard * 0.8) << c.what;
  }
}

TEST(ExhaustCrackle, PopsOnlyWhileTheCompanionIsActiveWhicheverCameFirst) {
  World w;
  // Each order gets its own object, so a component that looked for its partner just once, when
  // added, would fail one of the two rounds.
  for (bool engineFirst : {true, false}) {
    GameObject& o = w.createObject("Engine");
    EngineSound* e = nullptr;
    ExhaustCrackle* c = nullptr;
    if (engineFirst) {
      e = &o.addComponent<EngineSound>();
      c = &o.addComponent<ExhaustCrackle>();
    } else {
      c = &o.addComponent<ExhaustCrackle>();
      e = &o.addComponent<EngineSound>();
    }
    EXPECT_TRUE(e->inputs().crackle) << engineFirst;
    c->setEnabled(false);
    EXPECT_FALSE(e->inputs().crackle) << engineFirst;
  }
}

}  // namespace
}  // namespace motorua
