// The bike's engine sound states: the owner's buttons become three flags, and the owner's copy
// and another player's copy play the same clips from them.

#include "platform/ui/Ui.h"
#include "rider/MotoStatus.h"
#include "sound/AudioSystem.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

/// A host's player bike and the client's copy of it, each with its engine sound.
class EngineStates : public HostAndClient {
 protected:
  GameObject* bike = nullptr;
  AudioSystem* owner = nullptr;   // on the host, which owns the bike
  AudioSystem* remote = nullptr;  // the client's copy

  void SetUp() override {
    HostAndClient::SetUp();
    bike = &spawnFor(0, {0, 0.3f, 0}, "PlayerMoto").gameObject();
    ASSERT_TRUE(pumpUntil([&] { return client->copyOf(*bike) != nullptr; }));
    owner = bike->getComponent<AudioSystem>();
    remote = client->copyOf(*bike)->getComponent<AudioSystem>();
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(remote, nullptr);
    // The bike stays put: the sound is the subject here.
    bike->getComponent<MotoController>()->setEnabled(false);
    settle();
  }
  void hold(Key k) { host->input().keyDown(k); }
  void release(Key k) { host->input().keyUp(k); }
  /// Which of the four clips play: a (acelerando), r (reduzindo), p (parado), c (corte).
  static std::string playing(const AudioSystem& s) {
    std::string out;
    if (s.acelerando->isPlaying()) out += 'a';
    if (s.reduzindo->isPlaying()) out += 'r';
    if (s.parado->isPlaying()) out += 'p';
    if (s.corte->isPlaying()) out += 'c';
    return out;
  }
  /// Frames until both copies play `clips`; false after `frames`.
  bool bothPlay(const std::string& clips, int frames = 30) {
    return pumpUntil([&] { return playing(*owner) == clips && playing(*remote) == clips; }, frames);
  }
};

TEST_F(EngineStates, ThrottleCutAndIdlePlayTheSameClipsOnBothCopies) {
  ASSERT_TRUE(bothPlay("p")) << "idle once the owner's first frame plays nothing";

  hold(Key::W);
  ASSERT_TRUE(bothPlay("a")) << playing(*owner) << " / " << playing(*remote);
  EXPECT_TRUE(owner->isFPressed.value());

  hold(Key::Q);  // the cut overrides the throttle
  ASSERT_TRUE(bothPlay("c")) << playing(*owner) << " / " << playing(*remote);
  pump(20);
  EXPECT_EQ(playing(*owner), "c");
  EXPECT_EQ(playing(*remote), "c");

  // Letting the cut go with the throttle held restarts the accelerating clip the same frame.
  release(Key::Q);
  ASSERT_TRUE(pumpUntil([&] { return !remote->isCPressed.value(); }));
  EXPECT_EQ(playing(*remote), "a");
  EXPECT_EQ(playing(*owner), "a");

  // Letting the throttle go plays the slowing-down clip once; the idle follows only after it
  // has ended on the owner's device (1.2 s).
  release(Key::W);
  ASSERT_TRUE(bothPlay("r"));
  pump(40);
  EXPECT_EQ(playing(*owner), "r");
  EXPECT_EQ(playing(*remote), "r");
  ASSERT_TRUE(bothPlay("p", 90));
}

TEST_F(EngineStates, TheWheelieButtonAloneIsThrottleEverywhere) {
  // The wheelie button belongs to the button layout; held here as the layout would hold it.
  MobileButtonHandler& wheelie = *owner->wheelieBtn;
  wheelie.setEnabled(false);
  wheelie.buttonPressed = 1;
  ASSERT_TRUE(bothPlay("a"));
  EXPECT_TRUE(remote->isFPressed.value());
  wheelie.buttonPressed = 0;
  ASSERT_TRUE(bothPlay("r"));
}

TEST_F(EngineStates, ACrashSilencesTheBikeEverywhereUntilTheRiderIsBack) {
  auto* status = bike->getComponent<MotoStatus>();
  ASSERT_NE(status, nullptr);
  hold(Key::W);
  ASSERT_TRUE(bothPlay("a"));
  ASSERT_TRUE(status->dislodged.trySet(true).ok());
  ASSERT_TRUE(bothPlay(""));
  pump(30);
  EXPECT_EQ(playing(*owner), "");
  EXPECT_EQ(playing(*remote), "") << "silent even with the throttle held";

  ASSERT_TRUE(status->dislodged.trySet(false).ok());
  ASSERT_TRUE(pumpUntil(
      [&] { return !client->copyOf(*bike)->getComponent<MotoStatus>()->dislodged.value(); }));
  // In the first frame after the flag clears.
  EXPECT_TRUE(remote->acelerando->isPlaying());
  EXPECT_TRUE(owner->acelerando->isPlaying());
}

// A button's held value that is neither 0 nor 1 leaves the flags as they were.
TEST_F(EngineStates, AButtonReadingNeitherZeroNorOneChangesNoFlag) {
  struct Case {
    int forward, wheelie, cut;
    bool throttle, cutFlag;
  };
  // From throttle and cut both set:
  const Case cases[] = {
      {1, 0, 1, true, true},   {0, 1, 0, true, false}, {0, 0, 1, false, true},
      {0, 0, 0, false, false}, {2, 0, 2, true, true},  {-1, 0, -1, true, true},
      {0, 2, 0, true, false},
  };
  for (const Case& c : cases) {
    owner->isFPressed.set(true);
    owner->isCPressed.set(true);
    // The buttons themselves stand still for the frame: no pointer or key holds them.
    for (auto* b : {owner->forwardBtn.get(), owner->wheelieBtn.get(), owner->corteBtn.get()})
      b->setEnabled(false);
    owner->forwardBtn->buttonPressed = c.forward;
    owner->wheelieBtn->buttonPressed = c.wheelie;
    owner->corteBtn->buttonPressed = c.cut;
    host->world->frame();
    EXPECT_EQ(owner->isFPressed.value(), c.throttle) << c.forward << c.wheelie << c.cut;
    EXPECT_EQ(owner->isCPressed.value(), c.cutFlag) << c.forward << c.wheelie << c.cut;
  }
}

}  // namespace
}  // namespace motorua::test
