// The engine-sound bridge: the revolutions it models from the throttle and the gear changes,
// what it feeds the engine voice on the owner's copy and on another player's, and the stock
// engine audio it silences.

#include <cmath>

#include "controls/MobileController0.h"
#include "platform/ui/Ui.h"
#include "rider/MotoStatus.h"
#include "sound/Ease.h"
#include "sound/EsquentarEscape.h"
#include "sound/Kestro_Vorn2.h"
#include "sound/MotoSound.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

using RodaxScripts::MotoSound;
using Tonvale::Kestro_Vorn2;

constexpr float kDt = 1.0f / 60;

struct Bridge {
  MotoController* moto;
  Kestro_Vorn2* bridge;
  EngineSound* engine;
  explicit Bridge(GameObject& bike)
      : moto(bike.getComponent<MotoController>()),
        bridge(bike.getComponentInChildren<Kestro_Vorn2>(true)),
        engine(bike.getComponentInChildren<EngineSound>(true)) {}
};

/// A solo player bike held still, its gearbox quiet: the tests set its gear themselves.
class BridgeSolo : public SoloBike {
 protected:
  GameObject* bike = nullptr;
  std::unique_ptr<Bridge> b;
  void SetUp() override {
    SoloBike::SetUp();
    MotoController& m = spawnBike(*device, 0, {0, 0.3f, 0}, Quat::identity(), "PlayerMoto");
    pin(m);
    bike = &m.gameObject();
    b = std::make_unique<Bridge>(*bike);
    ASSERT_NE(b->bridge, nullptr);
    ASSERT_NE(b->engine, nullptr);
    world().frame();  // start
    m.setEnabled(false);
    gear(0);
    frame(30);  // a shift the first frame began is over
    b->bridge->_currentGear = 0;
    b->bridge->targetRPM = 900;
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) world().frame();
  }
  void gear(int g) { b->moto->engineSettings.currentGear = g; }
};

TEST_F(BridgeSolo, RevolutionsRiseTowardMaxAndFallTowardIdleAsTheEasingGives) {
  // Each frame the target eases toward 7000 at 1.5 (900 at 3.5 without throttle) and rpm
  // follows at 5; the voice always hears the rpm of the frame before.
  Kestro_Vorn2& k = *b->bridge;
  float target = k.targetRPM, rpm = k.rpm;
  k.Acelerar(true);
  for (int i = 1; i <= 300; ++i) {
    frame();
    EXPECT_EQ(b->engine->engineRPM, rpm) << "frame " << i;
    target = ease(target, 7000, 1.5f, kDt);
    rpm = ease(rpm, target, 5, kDt);
    ASSERT_NEAR(k.targetRPM, target, 0.01f) << "frame " << i;
    ASSERT_NEAR(k.rpm, rpm, 0.01f) << "frame " << i;
    EXPECT_TRUE(b->engine->gasPedalPressed);
  }
  EXPECT_GT(k.rpm, 6900) << "near 7000 after 5 s";
  EXPECT_LT(k.rpm, 7000);
  k.Acelerar(false);
  for (int i = 1; i <= 180; ++i) {
    frame();
    target = ease(target, 900, 3.5f, kDt);
    rpm = ease(rpm, target, 5, kDt);
    ASSERT_NEAR(k.targetRPM, target, 0.01f) << "frame " << i;
    EXPECT_FALSE(b->engine->gasPedalPressed);
  }
  EXPECT_LT(k.rpm, 1000) << "near idle after 3 s";
  EXPECT_GT(k.rpm, 900);
}

TEST_F(BridgeSolo, AGearChangeIgnoresTheThrottleForTheShiftWaitThenDropsTheTarget) {
  Kestro_Vorn2& k = *b->bridge;
  k.Acelerar(true);
  frame(120);
  gear(1);  // the first gear is a shift too
  int released = 0;
  float before = 0;
  for (int i = 0; i < 60 && released < 100; ++i) {
    before = k.targetRPM;
    frame();
    if (!b->engine->gasPedalPressed) ++released;
    if (!k.isChangingGears) break;
  }
  EXPECT_NEAR(released * kDt, 0.3f, kDt + 1e-4f) << "the pedal reads released for 0.3 s";
  EXPECT_FALSE(b->engine->isShifting);
  EXPECT_NEAR(k.targetRPM, ease(before, 900, 3.5f, kDt) - 1000, 0.01f);
  frame();
  EXPECT_TRUE(b->engine->gasPedalPressed) << "the throttle counts again";

  // Never below idle.
  k.Acelerar(false);
  frame(600);
  gear(2);
  frame(30);
  EXPECT_EQ(k.targetRPM, 900);
}

TEST_F(BridgeSolo, OnlyANewNonZeroGearIsAShift) {
  struct Case {
    std::vector<int> gears;
    int shifts;
  };
  const Case cases[] = {
      {{2, 0, 2}, 1},  // the neutral pause, back to the same gear: only the first counts
      {{2, 0, 3}, 2},
      {{0, 0, 0}, 0},  // gear 0 is never a shift
      {{1, 2, 3}, 3},
  };
  for (const Case& c : cases) {
    Kestro_Vorn2& k = *b->bridge;
    k._currentGear = 0;
    int shifts = 0;
    for (int g : c.gears) {
      gear(g);
      frame();
      shifts += k.isChangingGears ? 1 : 0;
      frame(25);  // past the wait
    }
    EXPECT_EQ(shifts, c.shifts) << ::testing::PrintToString(c.gears);
  }
}

TEST_F(BridgeSolo, TwoShiftsInOneWaitLowerTheTargetTwiceAndTheWaitFollowsItsSetting) {
  Kestro_Vorn2& k = *b->bridge;
  k.decelerationRate = 0;  // only the shifts move the target
  k.targetRPM = 5000;
  gear(1);
  frame(6);  // 0.1 s into the first wait
  gear(2);
  frame(15);  // 0.35 s after the first, 0.25 s after the second
  EXPECT_EQ(k.targetRPM, 4000) << "the first routine's end";
  EXPECT_FALSE(k.isChangingGears) << "each routine's end clears the shift";
  frame(10);
  EXPECT_EQ(k.targetRPM, 3000) << "and the second's";
  EXPECT_FALSE(k.isChangingGears);

  k.waitAtShiftingValue = 0.5f;
  frame();  // rebuilt after the frame
  gear(3);
  int frames = 0;
  do {
    frame();
    ++frames;
  } while (k.isChangingGears && frames < 100);
  EXPECT_NEAR(frames * kDt, 0.5f, kDt + 1e-4f);
}

TEST(BridgeThrottle, AnAxisOfExactlyATenthIsNoThrottle) {
  struct Case {
    float vertical;
    bool touch, open;
  };
  const Case cases[] = {
      {0.1f, false, false}, {std::nextafter(0.1f, 1.0f), false, true},
      {1, false, true},     {-1, false, false},
      {0, true, true},      {0.1f, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kestro_Vorn2::throttleHeld(c.vertical, c.touch), c.open)
        << c.vertical << (c.touch ? " with the touch throttle" : "");
}

TEST_F(BridgeSolo, TheThrottleKeyOpensTheGas) {
  device->input().keyDown(Key::W);
  frame(5);
  EXPECT_TRUE(b->engine->gasPedalPressed);
  device->input().keyUp(Key::W);
  frame(30);
  EXPECT_FALSE(b->engine->gasPedalPressed);
}

TEST_F(BridgeSolo, ADeactivatedShiftWaitLeavesNoThrottleIgnored) {
  Kestro_Vorn2& k = *b->bridge;
  k.Acelerar(true);
  gear(1);
  frame(3);
  ASSERT_TRUE(k.isChangingGears);
  k.gameObject().setActive(false);  // ends its routines
  frame(30);
  k.gameObject().setActive(true);
  frame();
  EXPECT_FALSE(k.isChangingGears);
  EXPECT_FALSE(b->engine->isShifting);
  EXPECT_TRUE(b->engine->gasPedalPressed);
}

TEST_F(BridgeSolo, AThrownRiderSilencesTheEngineUntilBack) {
  Kestro_Vorn2& k = *b->bridge;
  auto* status = bike->getComponent<MotoStatus>();
  ASSERT_NE(status, nullptr);
  k.Acelerar(true);
  frame(30);
  ASSERT_TRUE(status->dislodged.trySet(true).ok());
  frame();
  EXPECT_FALSE(b->engine->gasPedalPressed);
  EXPECT_EQ(b->engine->inputs().gain, 0) << "fades to silence";
  ASSERT_TRUE(status->dislodged.trySet(false).ok());
  frame();
  EXPECT_TRUE(b->engine->gasPedalPressed);
  EXPECT_GT(b->engine->inputs().gain, 0);
}

TEST_F(BridgeSolo, TheStockEngineAudioIsSwitchedOffAndKeepsItsOwnBike) {
  auto* stock = bike->getComponentInChildren<MotoSound>(true);
  ASSERT_NE(stock, nullptr);
  EXPECT_FALSE(stock->audioSource->enabled());
  EXPECT_EQ(b->bridge->rodaxAudio.get(), &stock->gameObject());
  EXPECT_EQ(b->engine->maxSpeed, 250);
  EXPECT_TRUE(b->engine->useRPMLimit) << "the default bike's limiter is on";

  // A second bike spawned first in the scene does not take this one's note.
  MotoController& other = spawnBike(*device, 0, {5, 0.3f, 0}, Quat::identity(), "PlayerMoto");
  frame();
  auto* otherStock = other.gameObject().getComponentInChildren<MotoSound>(true);
  EXPECT_EQ(otherStock->motoController.get(), &other);
  EXPECT_EQ(stock->motoController.get(), b->moto);
}

// The stock engine's pitch and volume targets, one frame from a known state.
TEST_F(BridgeSolo, StockEnginePitchAndVolumeFollowThrottleAirAndCoasting) {
  auto* stock = bike->getComponentInChildren<MotoSound>(true);
  MotoController& m = *b->moto;
  bike->getComponent<MobileController0>()->setEnabled(false);  // it publishes the throttle
  const AnimationCurve& curve = stock->engineRPM;
  struct Case {
    const char* what;
    float throttle;
    bool airborne;
    float pitchTarget, volumeTarget;
    bool movesPrev;
  };
  const int g = 2;
  const float ratio = 0.4f;
  const Case cases[] = {
      {"throttle on the ground", 1, false, curve.evaluate(g * 0.1f + ratio) + 1, 1, true},
      {"airborne", 1, true, g * 0.2f + 1.5f + curve.evaluate(1), 0.5f, false},
      {"coasting", 0, false, g * 0.2f + 1, 0.5f, false},
  };
  for (const Case& c : cases) {
    m.engineSettings.currentGear = g;
    m.engineSettings.gearRatio = ratio;
    m.isAirborne = c.airborne;
    ASSERT_TRUE(m.rawCustomAccelerationAxis.trySet(c.throttle).ok());
    stock->prevPitch = 1.2f;
    stock->audioSource->pitch = 0.8f;
    stock->audioSource->volume = 0.7f;
    frame();
    const float from = c.movesPrev ? 1.2f : 0.8f;
    EXPECT_NEAR(stock->audioSource->pitch, ease(from, c.pitchTarget, 1, kDt), 1e-5f) << c.what;
    EXPECT_NEAR(stock->audioSource->volume, ease(0.7f, c.volumeTarget, 1, kDt), 1e-5f) << c.what;
    EXPECT_EQ(stock->prevPitch, c.movesPrev ? stock->audioSource->pitch : 1.2f) << c.what;
  }
}

// The on-screen throttle holds the bridge's touch throttle; the exhaust button heats the pipe;
// the horn sounds while held.
TEST_F(BridgeSolo, TheTouchThrottleAndTheExhaustButtonReachTheBikesSound) {
  Ui& ui = world().systemOrAdd<Ui>();
  const std::string hud = bike->name() + "/DrivingControls/";
  ASSERT_TRUE(ui.press(hud + "Forward").ok());
  frame();
  EXPECT_TRUE(b->bridge->acelerando);
  EXPECT_TRUE(b->engine->gasPedalPressed);
  ASSERT_TRUE(ui.release(hud + "Forward").ok());
  frame();
  EXPECT_FALSE(b->bridge->acelerando);

  auto* glow = bike->getComponentInChildren<EsquentarEscape>();
  ASSERT_NE(glow, nullptr);
  ASSERT_TRUE(ui.press(hud + "Escape").ok());
  frame(30);
  EXPECT_TRUE(glow->aquecendo);
  EXPECT_GT(glow->nivelCalorAtual, 0);
  ASSERT_TRUE(ui.release(hud + "Escape").ok());
  frame();
  EXPECT_FALSE(glow->aquecendo);

  auto* horn = bike->findChild("DrivingControls")->findChild("Buzina")->getComponent<AudioSource>();
  ASSERT_TRUE(ui.press(hud + "Buzina").ok());
  frame();
  EXPECT_TRUE(horn->isPlaying());
  ASSERT_TRUE(ui.release(hud + "Buzina").ok());
  frame();
  EXPECT_FALSE(horn->isPlaying());
}

// The owner's road speed is twice the body's speed in m/s, against a maximum of 250.
TEST(BridgeRide, RoadSpeedIsTwiceTheBodysSpeed) {
  GameDevice d;
  d.host();
  MotoController& m = spawnBike(d, 0, {0, 0.3f, 0}, Quat::identity(), "PlayerMoto");
  d.world->frame();
  Bridge b(m.gameObject());
  ASSERT_TRUE(speedUpTo(*d.world, m, 12));
  for (int i = 0; i < 30; ++i) {
    setInput(m, {1, 0, 0, false, false});
    d.world->frame();
    EXPECT_FLOAT_EQ(b.engine->currentSpeed, 2 * m.rb->velocity().length()) << "frame " << i;
  }
  EXPECT_GT(b.engine->currentSpeed, 24);
  EXPECT_EQ(b.engine->maxSpeed, 250);
}

TEST(BridgeSetUp, WithoutTheStockEngineAudioItSaysSoEveryFrameAndFeedsNothing) {
  ContentDir dir;
  ContentDir::mirror(dir);
  dir.write("templates/BareBridge.json", R"({
    "template": "Moto",
    "children": [{"name": "Motor", "components": [
      {"type": "Kestro_Vorn2"}, {"type": "EngineSound"}]}]
  })");
  DeviceSetup setup = gameSetup();
  setup.contentRoot = dir.root.string();
  GameDevice d(setup);
  d.host();
  MotoController& m = spawnBike(d, 0, {0, 0.3f, 0}, Quat::identity(), "BareBridge");
  auto* k = m.gameObject().getComponentInChildren<Kestro_Vorn2>();
  k->Acelerar(true);
  for (int i = 0; i < 10; ++i) d.world->frame();
  int errors = 0;
  for (auto& e : d.world->log().entries())
    errors += e.level == LogLevel::Error && e.text.find("MotoSound") != std::string::npos;
  EXPECT_GE(errors, 9);
  auto* engine = m.gameObject().getComponentInChildren<EngineSound>();
  EXPECT_EQ(engine->engineRPM, 0);
  EXPECT_FALSE(engine->gasPedalPressed);
}

/// The host's bike as the client's copy runs its bridge.
class BridgeRemote : public HostAndClient {};

TEST_F(BridgeRemote, AnotherPlayersEngineFollowsItsOwnersThrottleNotThisDevicesKeys) {
  GameObject& bike = spawnFor(0, {0, 0.3f, 0}, "PlayerMoto").gameObject();
  ASSERT_TRUE(pumpUntil([&] { return client->copyOf(bike) != nullptr; }));
  Bridge owner(bike), remote(*client->copyOf(bike));
  settle();
  EXPECT_EQ(client->copyOf(bike)->getComponentInChildren<EsquentarEscape>(true), nullptr)
      << "the glow is the owner's alone";

  client->input().keyDown(Key::W);  // the client's own key
  pump(30);
  EXPECT_FALSE(remote.engine->gasPedalPressed) << "a local key never revs another's engine";
  EXPECT_LT(remote.bridge->targetRPM, 1000);
  client->input().keyUp(Key::W);

  host->input().keyDown(Key::W);
  pump(120);
  EXPECT_TRUE(remote.engine->gasPedalPressed);
  EXPECT_GT(remote.bridge->targetRPM, 3000);
  // Speed from the copy's synchronised motion: near the owner's own reading.
  EXPECT_NEAR(remote.engine->currentSpeed, owner.engine->currentSpeed,
              0.25f * owner.engine->currentSpeed + 1);
  EXPECT_GT(remote.engine->currentSpeed, 5);
}

}  // namespace
}  // namespace motorua::test
