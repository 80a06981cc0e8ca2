// Police sirens: the owner switches the siren; every copy present at the switch plays one of
// its sounds and alternates the lamps; the city cars' sirens follow the player's distance.

#include <gtest/gtest.h>

#include "platform/audio/AudioWorld.h"
#include "world/Policias/SirenController.h"
#include "world/Policias/SirenSystem.h"
#include "world/Policias/SireneProximidade.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

// Runs the sirens on real game devices and checks them by what a player would hear and see. One
// half switches a police bike's siren on its owner's device and reads sounds and lamps there and
// on the copies, so it needs a host, often a client, and frames pumped in between for the state to
// travel. Random draws are queued before the switch that uses them, which makes the chosen sound
// predictable. The other half needs only a host: a bare car and player object are set at known
// distances and the sound's volume and play state are read after a frame.
class Sirens : public CitySession {
 protected:
  Sirens() : CitySession("FlatTest") {}

  // Player 0 is the host's own player, so the owner's bike lives on the host and the copy on the
  // client. Settling at the end keeps spawn traffic out of what the test measures.
  void ownerAndCopy() {
    startHostAndClient();
    owner = &spawnPinned(0, {0, 0.3f, 0}, "PoliceMoto");
    copy = &copyOn(*client, *owner);
    settle();
  }
  // The switched state is per copy: a test reads sirenActive on the bike of the device it is
  // asking about.
  static SirenSystem& siren(GameObject& bike) { return *bike.getComponent<SirenSystem>(); }
  // Sounds count from 1, as their objects are named, while the lamps' material indices count from
  // 0.
  static AudioSource& sound(GameObject& bike, int k) {
    return *bike.transform()
                .find("Sirene/Som" + std::to_string(k))
                ->gameObject()
                .getComponent<AudioSource>();
  }
  /// Which sounds play: {Som1, Som2}.
  static std::pair<bool, bool> playing(GameObject& bike) {
    return {sound(bike, 1).isPlaying(), sound(bike, 2).isPlaying()};
  }
  /// Which lamps glow: {lamp 1, lamp 2}.
  static std::pair<bool, bool> lamps(GameObject& bike) {
    // Both lamps are materials of the one "Sirene" renderer, and a lamp glows while its material's
    // emission is on.
    return {lit(bike, "Sirene", 0), lit(bike, "Sirene", 1)};
  }
  /// The lamps frame by frame for `frames` frames.
  std::vector<std::pair<bool, bool>> watchLamps(GameObject& bike, int frames) {
    std::vector<std::pair<bool, bool>> seen;
    // Each entry is read after its frame, so seen[i] shows the lamps i + 1 frames into the watch.
    for (int i = 0; i < frames; ++i) {
      pump();
      seen.push_back(lamps(bike));
    }
    return seen;
  }

  GameObject* owner = nullptr;
  GameObject* copy = nullptr;
};

using P = std::pair<bool, bool>;

TEST_F(Sirens, SwitchedOnEveryCopyPlaysOneSoundAndAlternatesTheLampsAfterADarkPhase) {
  ownerAndCopy();
  // Each device draws its own sound: both take the last one here.
  Random::of(*host->world).queue({1.0});
  // The queues belong to each World, so the client needs a draw of its own. It must be there
  // before the switch, since the copy draws when the change arrives.
  Random::of(*client->world).queue({1.0});
  siren(*owner).StartStopSiren();
  EXPECT_EQ(playing(*owner), (P{false, true}));
  ASSERT_TRUE(pumpUntil([&] { return siren(*copy).sirenActive.value(); }));
  EXPECT_EQ(playing(*copy), (P{false, true}));

  // 1/60 s frames: dark for the first 0.4 s, then each lamp for 0.4 s in turn.
  auto seen = watchLamps(*owner, 60);
  // The samples keep clear of the phase edges at 24 and 48 frames, because waiting for the copy
  // has already used up a little of the dark phase. Index 20 is 21 frames, or 0.35 s, into the
  // watch; 28 is 0.48 s and 52 is 0.88 s.
  EXPECT_EQ(seen[20], (P{false, false}));
  EXPECT_EQ(seen[28], (P{true, false}));
  EXPECT_EQ(seen[52], (P{false, true}));
  for (auto [a, b] : seen) EXPECT_FALSE(a && b) << "never both at once";

  // Off: silent and dark at once, here and on the other copy.
  siren(*owner).StartStopSiren();
  EXPECT_EQ(playing(*owner), (P{false, false}));
  EXPECT_EQ(lamps(*owner), (P{false, false}));
  ASSERT_TRUE(pumpUntil([&] { return !siren(*copy).sirenActive.value(); }));
  EXPECT_EQ(playing(*copy), (P{false, false}));
  EXPECT_EQ(lamps(*copy), (P{false, false}));
}

TEST_F(Sirens, EachSwitchOnDrawsItsSoundAndTheLampsGoOnWhereTheyStopped) {
  startHost();
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0}, "PoliceMoto");
  auto& s = siren(bike);
  // One value for each switch-on: 0.0 takes the first sound and 1.0 the last. Switching off uses
  // none, or the second switch-on would not get its 1.0.
  Random::of(*host->world).queue({0.0, 1.0});
  s.StartStopSiren();
  EXPECT_EQ(playing(bike), (P{true, false}));
  // 30 frames are 0.5 s: the 0.4 s of darkness and then 0.1 s of the first lamp to light.
  auto first = watchLamps(bike, 30);  // lamp 1 lit last
  ASSERT_EQ(first.back(), (P{true, false}));
  s.StartStopSiren();
  s.StartStopSiren();
  EXPECT_EQ(playing(bike), (P{false, true}));
  auto again = watchLamps(bike, 30);
  EXPECT_EQ(again.back(), (P{false, true})) << "the alternation carries on with lamp 2";
}

TEST_F(Sirens, ACopyMadeWhileTheSirenIsOnBlinksInSilenceUntilTheNextSwitch) {
  ownerAndCopy();
  siren(*owner).StartStopSiren();
  settle();
  // This device joins with the siren already on, so its copy starts from the "on" state and sees
  // no switch. The lamps follow the state, but a sound starts only on a change.
  GameDevice& late = session.addClient();
  GameObject& lateCopy = copyOn(late, *owner);
  // 60 frames are 1 s, enough for the dark phase and a turn of both lamps, the second of which is
  // due after 0.8 s.
  auto seen = watchLamps(lateCopy, 60);
  EXPECT_TRUE(std::count(seen.begin(), seen.end(), P{true, false}) > 0);
  EXPECT_TRUE(std::count(seen.begin(), seen.end(), P{false, true}) > 0);
  EXPECT_EQ(playing(lateCopy), (P{false, false}));
  siren(*owner).StartStopSiren();
  // Lets the "off" reach the late copy first. Without it the wait below could pass at once on the
  // old "on" value.
  settle();
  siren(*owner).StartStopSiren();
  ASSERT_TRUE(pumpUntil([&] { return siren(lateCopy).sirenActive.value(); }));
  auto [one, two] = playing(lateCopy);
  // No draw is queued here, so either sound may come; just one of them must play.
  EXPECT_TRUE(one != two) << "one sound from the next switch on";
}

TEST_F(Sirens, WithNoSoundsTheSirenStillBlinksAndNothingFails) {
  startHost();
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0}, "PoliceMoto");
  auto& s = siren(bike);
  s.sirenSounds.clear();
  // Counted after the set-up, so that only lines logged by the switch or the blinking would change
  // it.
  size_t lines = host->world->log().entries().size();
  s.StartStopSiren();
  auto seen = watchLamps(bike, 30);
  EXPECT_EQ(seen.back(), (P{true, false}));
  EXPECT_EQ(playing(bike), (P{false, false}));
  EXPECT_EQ(host->world->log().entries().size(), lines);
}

TEST_F(Sirens, AnotherPlayersCopyCannotSwitchTheSiren) {
  ownerAndCopy();
  siren(*copy).StartStopSiren();
  // Gives a change time to travel, so that the owner's side is checked after anything sent would
  // have arrived.
  settle();
  EXPECT_FALSE(siren(*copy).sirenActive.value());
  EXPECT_FALSE(siren(*owner).sirenActive.value());
  EXPECT_EQ(playing(*copy), (P{false, false}));
}

class Proximity : public CitySession {
 protected:
  Proximity() : CitySession("FlatTest") {}
  // The component gets its car, player and sound before the first frame, which is when it starts
  // working with them.
  void SetUp() override {
    startHost();
    World& w = *host->world;
    GameObject& car = w.createObject("Viatura");
    auto& audio = car.addComponent<AudioSource>();
    audio.setClip(w.systemOrAdd<AudioWorld>().clip("world/siren1.wav").value());
    player = &w.createObject("Jogador");
    siren_ = &car.addComponent<SireneProximidade>();
    siren_->viatura = &car;
    siren_->jogador = player;
    siren_->sirene = &audio;
    pump();
  }
  AudioSource& audio() { return *siren_->sirene; }
  GameObject* player = nullptr;
  SireneProximidade* siren_ = nullptr;
};

TEST_F(Proximity, TheCarsSirenGetsLouderCloserAndPausesOutOfRange) {
  // The set-up never sets the loop, so the component must have done it.
  EXPECT_TRUE(audio().loop);
  struct Case {
    float metres, volume;
    bool playing;
  };
  // Volume falls in a straight line to nothing at 20 m: at 5 m it is 1 - 5/20 = 0.75. At 25 m it
  // stays at 0 instead of going negative. The order matters too: the sound has to play at 5 and 10
  // m before there is a position to pause at.
  for (auto [metres, volume, playing] :
       {Case{5, 0.75f, true}, Case{10, 0.5f, true}, Case{20, 0, false}, Case{25, 0, false}}) {
    player->transform().setPosition({0, 0, metres});
    pump();
    EXPECT_NEAR(audio().volume, volume, 1e-5f) << metres;
    EXPECT_EQ(audio().isPlaying(), playing) << metres;
  }
  EXPECT_EQ(audio().state(), AudioSource::State::Paused);
  double pausedAt = audio().time();
  pump(30);
  EXPECT_EQ(audio().time(), pausedAt) << "paused, not running on silently";
  player->transform().setPosition({0, 0, 10});
  pump();
  EXPECT_TRUE(audio().isPlaying());
  EXPECT_GE(audio().time(), pausedAt) << "resumed where it paused, not from the start";
  // One frame has passed since the resume, about 0.017 s, so 0.1 s leaves room without letting a
  // jump ahead through.
  EXPECT_LT(audio().time(), pausedAt + 0.1);
}

TEST_F(Proximity, ALimitOfNothingIsSilenceNotNaN) {
  siren_->distanciaMaxima = 0;
  // Distance and limit are both 0, where a plain division would give 0/0. NaN equals nothing, not
  // even itself, so the comparison with 0 would catch it.
  player->transform().setPosition({0, 0, 0});
  pump();
  EXPECT_EQ(audio().volume, 0);
  EXPECT_FALSE(audio().isPlaying());
  EXPECT_EQ(SireneProximidade::volumeAt(0, -5), 0);
  EXPECT_EQ(SireneProximidade::volumeAt(NAN, 20), 0);
}

TEST_F(Proximity, TheLocalSwitchPlaysAndPausesItsSound) {
  World& w = *host->world;
  GameObject& box = w.createObject("Radio");
  auto& audio = box.addComponent<AudioSource>();
  audio.setClip(w.systemOrAdd<AudioWorld>().clip("world/siren2.wav").value());
  // Started before the switch component exists, so the stop found below is the switch's own doing
  // at its start.
  audio.play();
  auto& sw = box.addComponent<SirenController>();
  sw.sirenAudioSource = &audio;
  pump();
  EXPECT_EQ(audio.state(), AudioSource::State::Stopped) << "silent from the start";
  sw.ToggleSiren();
  EXPECT_TRUE(audio.isPlaying());
  EXPECT_TRUE(sw.isSirenOn);
  sw.ToggleSiren();
  // Switching off pauses, unlike the start, which leaves the sound stopped.
  EXPECT_EQ(audio.state(), AudioSource::State::Paused);
  EXPECT_FALSE(sw.isSirenOn);
}

}  // namespace
}  // namespace motorua::test
