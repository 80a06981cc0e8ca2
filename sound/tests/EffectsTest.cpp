// The effect sounds, the exhaust glow and the radio.

#include <cmath>

#include "platform/audio/AudioWorld.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Ui.h"
#include "sound/ButtonSound.h"
#include "sound/ColliderSound.h"
#include "sound/EsquentarEscape.h"
#include "sound/ObjectSound.h"
#include "sound/RadioController.h"
#include "sound/SoundAndDisableScriptButton.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

// Gives each test a fresh device and world, with helpers to make a loaded audio source and to run
// frames.
class Effects : public ::testing::Test {
 protected:
  GameDevice device;
  // Members are initialised in the order they are declared, so device has to stay above this
  // reference into it.
  World& w = *device.world;
  AudioSource& source(const char* name, const char* clip = "sound/clique.wav") {
    auto& s = w.createObject(name).addComponent<AudioSource>();
    s.setClip(w.systemOrAdd<AudioWorld>().clip(clip).value());
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame();
  }
};

TEST_F(Effects, AStopSoundPlaysOnceEachTimeTheObjectComesToRest) {
  GameObject& prop = w.createObject("Cone");
  prop.transform().setPosition({0, 20, 0});
  auto& body = prop.addComponent<Rigidbody>();
  // With gravity on, the cone would fall and gain speed of its own, and the speeds set below would
  // no longer decide the result.
  body.setUseGravity(false);
  auto& thud = prop.addComponent<AudioSource>();
  thud.setClip(w.systemOrAdd<AudioWorld>().clip("sound/batida.wav").value());
  auto& sound = prop.addComponent<ObjectSound>();
  sound.objectAudioSource = &thud;
  sound.objectRigidbody = &body;
  w.frame();
  EXPECT_TRUE(thud.isPlaying()) << "at rest from the start: once, in the first frame";
  EXPECT_EQ(thud.volume, 0.5f);
  // The serial tells a restart from a sound that simply goes on, which isPlaying() cannot do.
  const auto played = thud.playSerial();
  frames(30);
  EXPECT_EQ(thud.playSerial(), played) << "not again while at rest";

  struct Step {
    float speed;
    bool plays;
  };
  // Exactly the threshold counts as at rest (0.5 has an exact square root in floats).
  EXPECT_EQ(sound.velocityThreshold, 0.1f);
  sound.velocityThreshold = 0.5f;
  // 1 is above 0.5 and re-arms the sound, the first 0.5 plays it, the second finds the object
  // already at rest, 2 re-arms it and 0 plays it again.
  for (Step s :
       {Step{1, false}, Step{0.5f, true}, Step{0.5f, false}, Step{2, false}, Step{0, true}}) {
    const auto before = thud.playSerial();
    body.setVelocity({s.speed, 0, 0});
    w.frame();
    EXPECT_EQ(thud.playSerial() > before, s.plays) << s.speed;
    if (s.speed > 0.5f) {
      EXPECT_FALSE(thud.isPlaying()) << "moving stops it";
    }
  }
}

// The trigger callbacks are called directly with tagged colliders, so no physics contact has to
// happen.
TEST_F(Effects, GroundContactStartsOnceAndEndsWhenAnyGroundIsLeft) {
  GameObject& tail = w.createObject("Tail");
  tail.addComponent<AudioSource>();
  auto& sparks = tail.addComponent<ParticleSystem>();
  auto& scrape = tail.addComponent<ColliderSound>();
  scrape.groundSound = "sound/raspar.wav";
  scrape.particleSystem = &sparks;
  // groundSound and particleSystem are set before this frame because the component starts in it;
  // the source and clip read below are there afterwards.
  w.frame();  // start
  AudioSource& s = *scrape.audioSource;
  ASSERT_TRUE(s.clip());
  EXPECT_FALSE(s.playOnAwake);
  auto collider = [&](const char* tag) -> Collider& {
    GameObject& g = w.createObject(tag);
    g.setTag(tag);
    return g.addComponent<BoxCollider>();
  };
  Collider &road = collider("Ground"), &kerb = collider("Ground"), &wall = collider("Wall");

  scrape.onTriggerEnter(wall);
  EXPECT_FALSE(s.isPlaying()) << "only ground counts";
  scrape.onTriggerEnter(road);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(sparks.isPlaying());
  const auto serial = s.playSerial();
  scrape.onTriggerEnter(kerb);
  EXPECT_EQ(s.playSerial(), serial) << "a second ground does not restart it";
  scrape.onTriggerExit(wall);
  EXPECT_TRUE(s.isPlaying());
  // The road was entered and not left, yet the sound ends: contacts are not counted, and one
  // ground exit is enough.
  scrape.onTriggerExit(kerb);
  EXPECT_FALSE(s.isPlaying()) << "leaving either ground ends it";
  EXPECT_FALSE(sparks.isPlaying());
}

// No frame runs in this test, so the switch from one sound to the other has to happen inside the
// calls themselves.
TEST_F(Effects, ButtonSoundsPlayOneAtATime) {
  auto& press = source("Press");
  auto& release = source("Release", "sound/soltar.wav");
  auto& b = w.createObject("Button").addComponent<ButtonSound>();
  b.buttonPressSound = &press;
  b.buttonReleaseSound = &release;
  b.PlayButtonPressSound();  // nothing played before: nothing to stop
  EXPECT_TRUE(press.isPlaying());
  b.PlayButtonReleaseSound();
  EXPECT_FALSE(press.isPlaying());
  EXPECT_TRUE(release.isPlaying());
  b.PlayButtonPressSound();
  EXPECT_FALSE(release.isPlaying());
  EXPECT_TRUE(press.isPlaying());
}

TEST_F(Effects, AHeldHornRepeatsItsClipAndStopsOnRelease) {
  auto& s = source("Horn");
  auto& horn = w.createObject("HornButton").addComponent<SoundAndDisableScriptButton>();
  // The clip path must be in place before the first frame, since onStart loads it once.
  horn.audioSource = &s;
  horn.audioClip = "sound/buzina.wav";
  w.frame();
  EXPECT_FALSE(s.isPlaying());
  horn.onPointerDown({});
  w.frame();
  ASSERT_TRUE(s.isPlaying());
  const auto first = s.playSerial();
  // Length in seconds times 60 gives the frames of one full play, and 5 more leave time to notice
  // the end and start again: a 0.5 s clip runs 30 + 5 = 35 frames.
  frames(static_cast<int>(s.clip()->length() * 60) + 5);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GT(s.playSerial(), first) << "played again after it ended";
  horn.onPointerUp({});
  w.frame();
  EXPECT_FALSE(s.isPlaying());
}

// Adds a pipe with two material slots and a glow component that drives it. The glow is expected to
// change slot 0 and leave slot 1 alone.
class Exhaust : public Effects {
 protected:
  MeshRenderer* renderer = nullptr;
  EsquentarEscape* glow = nullptr;
  std::shared_ptr<Material> cold, hot, second;
  void SetUp() override {
    GameObject& pipe = w.createObject("Escapamento");
    renderer = &pipe.addComponent<MeshRenderer>();
    auto& rw = w.systemOrAdd<RenderWorld>();
    cold = rw.material("sound/EscapeFrio").value();
    hot = rw.material("sound/EscapeQuente").value();
    second = rw.material("bike/Metal").value();
    // Slot 0 starts with a material that is neither the cold nor the hot one, so the colours read
    // later come from the glow and not from this setup.
    renderer->setSharedMaterials({rw.material("bike/Frame").value(), second});
    glow = &w.createObject("Calor").addComponent<EsquentarEscape>();
    glow->escapamento = &pipe;
    glow->materialNormal = "sound/EscapeFrio";
    glow->materialAquecido = "sound/EscapeQuente";
    w.frame();
  }
  // Rounding matters because a product such as 14.9 * 60 may land just below 894 in floating
  // point, and plain truncation would then lose a frame.
  void steps(double seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }
  Color shown() { return renderer->materials()[0]->color(); }
};

// Cooling takes as long as the heat that was gained: 15 s of heating reach 0.5, and 0.5 * 30 = 15
// s bring it back to 0.
TEST_F(Exhaust, HeatsOverThirtySecondsAndCoolsByTheLevelItReached) {
  struct Case {
    double heat;   // seconds heated from cold
    double level;  // reached
  };
  for (Case c : {Case{30, 1}, Case{15, 0.5}}) {
    glow->nivelCalorAtual = 0;
    glow->IniciarAquecimento();
    steps(c.heat);
    EXPECT_NEAR(glow->nivelCalorAtual, c.level, 0.01) << c.heat;
    glow->PararAquecimento();
    // Stops 0.1 s, or 6 frames, before the expected end; the 0.2 s step below then lands 0.1 s
    // past it. The pair pins the cooling time from both sides.
    steps(c.level * 30 - 0.1);
    EXPECT_GT(glow->nivelCalorAtual, 0) << "still warm just before " << c.level * 30 << " s";
    steps(0.2);
    EXPECT_EQ(glow->nivelCalorAtual, 0) << "cold after " << c.level * 30 << " s";
  }
}

TEST_F(Exhaust, HeatingAgainWhileWarmStartsFromColdAndTheKeyToggles) {
  glow->IniciarAquecimento();
  steps(15);
  glow->PararAquecimento();
  steps(5);
  ASSERT_GT(glow->nivelCalorAtual, 0.3f);
  // A frame of 1/60 s is shorter than the 0.02 s physics step, so a frame may pass without one.
  // The loop below therefore waits for tempoPressionado to leave 0 instead of running a fixed
  // number of frames.
  glow->IniciarAquecimento();
  while (glow->tempoPressionado == 0) w.frame();  // one physics step
  EXPECT_NEAR(glow->nivelCalorAtual, 0.02 / 30, 1e-5) << "from 0, however hot it still is";

  // The glow is heating at this point, so the first press stops it and clears the time, and the
  // second starts it again.
  device.input().keyDown(Key::Space);
  w.frame();
  device.input().keyUp(Key::Space);
  EXPECT_FALSE(glow->aquecendo);
  EXPECT_EQ(glow->tempoPressionado, 0);
  device.input().keyDown(Key::Space);
  w.frame();
  EXPECT_TRUE(glow->aquecendo);
  // The whole log is searched, so a total of 2 leaves room for the two key presses but not for the
  // three direct calls made earlier in the test.
  int said = 0;
  for (auto& e : w.log().entries())
    said += e.text == "Botão pressionado. Parando aquecimento..." ||
            e.text == "Botão pressionado. Iniciando aquecimento...";
  EXPECT_EQ(said, 2);
}

// After 15 of 30 seconds the level is 0.5, so each channel should lie midway between the cold and
// hot colours.
TEST_F(Exhaust, TheGlowBlendsTheColoursOnACopyMadeOnceAndLeavesTheOtherSlots) {
  glow->IniciarAquecimento();
  steps(15);
  const Color a = cold->color(), b = hot->color(), c = shown();
  EXPECT_NEAR(c.r, (a.r + b.r) / 2, 0.01);
  EXPECT_NEAR(c.g, (a.g + b.g) / 2, 0.01);
  EXPECT_NEAR(c.b, (a.b + b.b) / 2, 0.01);
  EXPECT_NEAR(c.a, (a.a + b.a) / 2, 0.01);
  // Kept to compare identity: a copy made anew per frame would show a different address after the
  // 60 frames below.
  const Material* copy = renderer->materials()[0].get();
  EXPECT_NE(copy, cold.get()) << "the shared cold material is never painted";
  EXPECT_EQ(cold->color().r, a.r);
  steps(1);
  EXPECT_EQ(renderer->materials()[0].get(), copy) << "made once";
  EXPECT_EQ(renderer->materials()[1]->color().r, second->color().r);
}

// Builds a radio with its buttons, panel and label as separate objects, so that a test can click
// and read each one directly.
class Radio : public Effects {
 protected:
  RadioController* radio = nullptr;
  AudioSource* speaker = nullptr;
  Button *play = nullptr, *next = nullptr, *open = nullptr, *close = nullptr;
  GameObject* phone = nullptr;
  Text* status = nullptr;
  // All references are assigned before the frame at the end, because onStart loads the tracks,
  // adds its listeners to the four buttons and uses the panel and label at once.
  void make(std::vector<std::string> tracks) {
    speaker = &source("Radio");
    auto button = [&](const char* name) { return &w.createObject(name).addComponent<Button>(); };
    play = button("Play");
    next = button("Next");
    open = button("Open");
    close = button("Close");
    phone = &w.createObject("Phone");
    status = &w.createObject("Status").addComponent<Text>();
    radio = &w.createObject("RadioController").addComponent<RadioController>();
    radio->audioSource = speaker;
    radio->musicTracks = std::move(tracks);
    radio->playButton = play;
    radio->nextButton = next;
    radio->openPhoneButton = open;
    radio->closePhoneButton = close;
    radio->phoneUI = phone;
    radio->statusText = status;
    w.frame();
  }
  // Runs the button's listeners at once, without the pointer or the interface layout, so results
  // can be checked before another frame.
  void click(Button* b) { b->onClick.invoke(w, b); }
  // The name counts only while the source plays, so a clip still set on a stopped source is not
  // taken for a playing one.
  std::string trackPlaying() const { return speaker->isPlaying() ? speaker->clip()->name : ""; }
};

TEST_F(Radio, PlaysStopsAndSkipsWithThePhonePanel) {
  make({"sound/radio/faixa1.wav", "sound/radio/faixa2.wav", "sound/radio/faixa3.wav"});
  EXPECT_FALSE(phone->activeSelf()) << "closed at start";
  EXPECT_EQ(status->text, "Rádio Desligada");
  click(open);
  EXPECT_TRUE(phone->activeSelf());
  click(next);  // while stopped only the index moves
  EXPECT_EQ(radio->currentTrackIndex, 1);
  EXPECT_EQ(trackPlaying(), "");
  click(play);
  EXPECT_EQ(status->text, "Rádio Ligada");
  EXPECT_EQ(trackPlaying(), "sound/radio/faixa2.wav");
  // The index goes from 1 to 2 here, and the second click takes it to (2 + 1) % 3 = 0.
  click(next);
  click(next);  // the last wraps to the first
  EXPECT_EQ(trackPlaying(), "sound/radio/faixa1.wav");
  click(play);
  EXPECT_EQ(status->text, "Rádio Desligada");
  EXPECT_EQ(trackPlaying(), "");
  click(close);
  EXPECT_FALSE(phone->activeSelf());
}

TEST_F(Radio, NeverSaysOnWhileNothingPlays) {
  make({});
  click(play);
  EXPECT_EQ(status->text, "Rádio Desligada") << "no tracks: nothing plays";
  EXPECT_FALSE(radio->isPlaying);
  // NextTrack returns before its remainder when there are no tracks, so the index stays at 0.
  click(next);
  EXPECT_EQ(radio->currentTrackIndex, 0);
}

TEST_F(Radio, ATrackThatEndsGivesWayToTheNext) {
  make({"sound/radio/faixa3.wav", "sound/radio/faixa1.wav"});
  click(play);
  ASSERT_EQ(trackPlaying(), "sound/radio/faixa3.wav");
  // Runs the whole clip plus 3 frames, enough for onFrame to see the silent source and start the
  // next track, but too few for that track to end as well.
  frames(static_cast<int>(speaker->clip()->length() * 60) + 3);
  EXPECT_EQ(trackPlaying(), "sound/radio/faixa1.wav");
  EXPECT_EQ(status->text, "Rádio Ligada");
  // One frame is enough: onFrame finds the source silent, tries the next track, finds it still
  // silent and clears isPlaying in the same call.
  speaker->setEnabled(false);  // a source that cannot play turns the radio off
  w.frame();
  EXPECT_EQ(status->text, "Rádio Desligada");
}

}  // namespace
}  // namespace motorua::test

namespace motorua::test {
namespace {

// The test ride's phone panel, as a player reaches it.
TEST(RadioOnTheTestRide, ThePhonePanelOpensAndTheRadioPlaysItsTracks) {
  GameDevice d(gameSetup("TestRide", false));
  // onStart runs in this frame; it closes the panel and connects the buttons, so clicks have to
  // come after it.
  d.world->frame();
  Ui& ui = d.world->systemOrAdd<Ui>();
  GameObject* hud = d.world->find("RadioHud");
  ASSERT_NE(hud, nullptr);
  GameObject* phone = hud->findChild("Telefone");
  ASSERT_NE(phone, nullptr);
  EXPECT_FALSE(phone->activeSelf());
  // Clicks go through the interface by path here, which also checks that the scene's own buttons
  // are wired to the radio.
  ASSERT_TRUE(ui.click("RadioHud/AbrirTelefone").ok());
  d.world->frame();
  ASSERT_TRUE(phone->activeSelf());
  ASSERT_TRUE(ui.click("RadioHud/Telefone/Tocar").ok());
  d.world->frame();
  auto* radio = d.world->findObjectOfType<RadioController>();
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(radio->statusText->text, "Rádio Ligada");
  ASSERT_TRUE(radio->audioSource->isPlaying());
  EXPECT_EQ(radio->audioSource->clip()->name, "sound/radio/faixa1.wav");
  ASSERT_TRUE(ui.click("RadioHud/Telefone/Proxima").ok());
  d.world->frame();
  // One step from index 0 to 1, with the clip switched at once because the radio is on.
  EXPECT_EQ(radio->audioSource->clip()->name, "sound/radio/faixa2.wav");
  // ClosePhone just deactivates the panel object and leaves the source and isPlaying as they are.
  ASSERT_TRUE(ui.click("RadioHud/Telefone/Fechar").ok());
  d.world->frame();
  EXPECT_FALSE(phone->activeSelf());
  EXPECT_TRUE(radio->audioSource->isPlaying()) << "the radio plays on with the panel closed";
}

}  // namespace
}  // namespace motorua::test
