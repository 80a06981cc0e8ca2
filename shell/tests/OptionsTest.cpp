// The game's options on a solo ride: each option applied to what it names, the draw distance on
// the local bike's orbit cameras whatever bike comes first, the respawn button rule, and the
// label of a slider.

#include <gtest/gtest.h>

#include "controls/MobileController0.h"
#include "platform/audio/AudioMixer.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTypes.h"
#include "rider/MotoStatus.h"
#include "session/PlayerSpawner.h"
#include "shell/BotaoOtimizar.h"
#include "shell/CanvasSwitch.h"
#include "shell/OptionsMenu.h"
#include "shell/TextController.h"
#include "testkit/game/GameKit.h"

namespace motorua {
namespace {

// Checks the shell's option components in the one-bike world of test::SoloBike by their effect on
// the mixer, the light, the render world, the stored preferences and the bike. SetUp makes only
// the menu panel with its mixer and light; the bike comes later, from localBike(), so a test can
// look at both sides of that moment. DrawDistance puts a slider and its BotaoOtimizar under the
// same panel. Components that work once a frame are read only after the test has run a frame. The
// slider label test stands apart, with a World of its own.
class Options : public test::SoloBike {
 protected:
  GameObject* panel = nullptr;
  OptionsMenu* options = nullptr;

  void SetUp() override {
    test::SoloBike::SetUp();
    panel = &world().createObject("Opcoes");
    options = &panel->addComponent<OptionsMenu>();
    options->mixer = &world().createObject("Mixer").addComponent<AudioMixer>();
    options->light = &world().createObject("Sol").addComponent<Light>();
  }
  /// The local bike, with its driving controls.
  MotoController& localBike(Vec3 at = {0, 0.3f, 0}) {
    MotoController& m = test::spawnBike(*device, 0, at, Quat::identity(), "PlayerMoto");
    world().runFrames(2);
    return m;
  }
  /// The orbit cameras on the bike's children "Zelvo1" and "Zelvo2", made where the bike's
  /// template has none.
  static std::pair<FreeLookCamera*, FreeLookCamera*> orbitCameras(GameObject& bike) {
    auto make = [&](const char* name) {
      // A child that is already there is used as it is and never gets a second camera.
      if (GameObject* had = bike.findChild(name)) return had->getComponent<FreeLookCamera>();
      GameObject& child = bike.world().createObject(name, &bike);
      auto& cam = child.addComponent<FreeLookCamera>();
      // The tests read only farClipPlane, so a camera made here has no need to run.
      cam.setEnabled(false);
      return &cam;
    };
    return {make("Zelvo1"), make("Zelvo2")};
  }
};

TEST_F(Options, VolumeQualityAndShadowsGoWhereTheyAreSet) {
  options->SetVolume(-20.5f);
  float db = 0;
  ASSERT_TRUE(options->mixer->getFloat("Volume", db));
  EXPECT_FLOAT_EQ(db, -20.5f) << "the control's own range decides the value";

  RenderWorld& render = world().systemOrAdd<RenderWorld>();
  // The table below goes up to level 2, so fewer than three levels stops the test here.
  ASSERT_GE(render.qualityLevels().size(), 3u);
  struct Case {
    void (OptionsMenu::*handler)();
    int level;
  };
  OptionsMenu& menu = *options;
  // The levels run 2, 1, 0, so Med and high each have to change what the handler before them left.
  for (Case c :
       {Case{&OptionsMenu::low, 2}, Case{&OptionsMenu::Med, 1}, Case{&OptionsMenu::high, 0}}) {
    (menu.*c.handler)();
    EXPECT_EQ(render.qualityLevel(), c.level);
  }

  // Off comes first, so the Soft checked afterwards must have been set by the second call.
  options->SetShadows(false);
  EXPECT_EQ(options->light->shadows, LightShadows::None);
  options->SetShadows(true);
  EXPECT_EQ(options->light->shadows, LightShadows::Soft) << "soft, never hard";
}

TEST_F(Options, TheLayoutSwitchReachesTheLocalBikesControlsWhichStoreIt) {
  options->SetMode(false);
  EXPECT_TRUE(world().log().contains("no local bike", LogLevel::Warning))
      << "before the bike exists the switch does nothing";
  EXPECT_FALSE(world().prefs().hasKey("jm"));

  MotoController& m = localBike();
  auto* controls = m.gameObject().getComponent<MobileController0>();
  ASSERT_NE(controls, nullptr);
  options->SetMode(false);
  EXPECT_FALSE(controls->isJoystick);
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(world().prefs().getInt("jm", -1), 0);
  options->SetMode(true);
  EXPECT_TRUE(controls->isJoystick);
  EXPECT_EQ(world().prefs().getInt("jm", -1), 1);
}

TEST_F(Options, RespawnMovesTheLocalBikeToTheSpawnPointOnly) {
  // Both points carry the same tag and are told apart by index: Respawn(1) means the second one
  // made, at (-30, 0.3, 10). With two points, 2 is the first index past the end.
  for (Vec3 p : {Vec3{20, 0.3f, 40}, Vec3{-30, 0.3f, 10}}) {
    GameObject& s = world().createObject("Spawn");
    s.setTag("Spawner");
    s.transform().setPosition(p);
  }
  MotoController& m = localBike();
  // The turn and the speed are there to be kept: a respawn that also reset rotation or velocity
  // would fail the checks below. No frame runs after Respawn, so physics cannot change the values
  // first.
  Quat turned = Quat::euler(0, 35, 0);
  m.transform().setRotation(turned);
  m.rb->setVelocity({0, 0, 4});
  options->Respawn(1);
  EXPECT_TRUE(test::near(m.transform().position(), Vec3{-30, 0.3f, 10}, 1e-4f));
  EXPECT_TRUE(test::nearRot(m.transform().rotation(), turned, 0.01)) << "not turned";
  EXPECT_TRUE(test::near(m.rb->velocity(), Vec3{0, 0, 4}, 1e-4f)) << "motion kept";

  // A refused index leaves the bike where the good call put it and logs the index it was given.
  for (int bad : {2, -1}) {
    options->Respawn(bad);
    EXPECT_TRUE(test::near(m.transform().position(), Vec3{-30, 0.3f, 10}, 1e-4f));
  }
  EXPECT_TRUE(world().log().contains("no spawn point 2", LogLevel::Warning));
  EXPECT_TRUE(world().log().contains("no spawn point -1", LogLevel::Warning));
}

class DrawDistance : public Options {
 protected:
  Slider* slider = nullptr;
  BotaoOtimizar* optimiser = nullptr;
  void SetUp() override {
    Options::SetUp();
    GameObject& s = world().createObject("Distancia", panel);
    slider = &s.addComponent<Slider>();
    // The value is set before the optimiser is added and without notifying, so the starting 1
    // raises no change event.
    slider->setValueWithoutNotify(1);
    optimiser = &s.addComponent<BotaoOtimizar>();
  }
  // Moves the slider, gives the optimiser one frame to react and returns the far clip of its first
  // camera. It gives -1 while the optimiser holds no camera, which no real distance can equal.
  float at(float value) {
    slider->setValue(value);
    world().frame();
    return optimiser->zelvo1 ? optimiser->zelvo1->farClipPlane : -1;
  }
};

TEST_F(DrawDistance, SliderBandsGiveTheFarClipAndTheGapsKeepTheLevelInForce) {
  auto [zelvo1, zelvo2] = orbitCameras(localBike().gameObject());
  struct Step {
    float value, distance;
  };
  // The order matters, because a value between two bands keeps the distance of the step before it.
  // 0.7495 gives 300 after 0.25's neighbour 0.3, but 1000 after 0.9. 0.749 still belongs to the
  // 500 band and 0.75 already to the 1000 band. Moving a row can change the right answer for the
  // next one.
  const Step steps[] = {{1.0f, 1000},  {0.75f, 1000},  {0.6f, 500},  {0.5f, 500},
                        {0.3f, 300},   {0.7495f, 300}, {0.25f, 300}, {0.0f, 200},
                        {0.249f, 200}, {0.2495f, 200}, {0.9f, 1000}, {0.7495f, 1000},
                        {0.499f, 300}, {0.4995f, 300}, {0.749f, 500}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value);
    EXPECT_EQ(at(s.value), s.distance);
    EXPECT_EQ(zelvo2->farClipPlane, s.distance);
  }
  EXPECT_EQ(zelvo1, optimiser->zelvo1.get());
}

TEST_F(DrawDistance, ReachesTheLocalBikeWhenAnotherBikeComesFirst) {
  // Another player's copy, earlier in the hierarchy and stripped of its orbit cameras.
  GameObject& other = world().createObject("OutraMoto");
  // The tagged object exists before the local bike, so an optimiser that took the first tagged
  // object would settle on the wrong one.
  other.setTag("Moto");
  world().frame();
  EXPECT_EQ(at(0.6f), -1) << "no local bike yet: nothing is set";
  EXPECT_FALSE(optimiser->actualMoto);

  MotoController& m = localBike();
  world().runFrames(3);
  EXPECT_EQ(optimiser->actualMoto.get(), &m.gameObject());
  // Counts 0, 1 or 2 from what the spawned bike really has, so the test holds whether or not its
  // template brings the cameras.
  size_t missing =
      (m.gameObject().findChild("Zelvo1") ? 0 : 1) + (m.gameObject().findChild("Zelvo2") ? 0 : 1);
  size_t warnings = world().log().count("não encontrado como filho de 'actualMoto'");
  EXPECT_EQ(warnings, missing) << "one line per missing camera, not one per frame";
  // Cameras that come later (the garage adds them) are found on a later frame.
  auto [zelvo1, zelvo2] = orbitCameras(m.gameObject());
  EXPECT_EQ(at(0.3f), 300);
  EXPECT_EQ(zelvo2->farClipPlane, 300);
  // The count has not grown, so finding the cameras late adds no further warning.
  EXPECT_EQ(world().log().count("não encontrado como filho de 'actualMoto'"), warnings);
  (void)zelvo1;
}

TEST_F(Options, TheRespawnButtonShowsWhileTheLocalRiderIsThrownOff) {
  GameObject& button = world().createObject("Renascer");
  auto& sw = panel->addComponent<CanvasSwitch>();
  sw.respawnBtn = &button;
  // Starts visible, so that "untouched" can be told from "hidden" in the frames before the bike
  // exists.
  button.setActive(true);
  world().runFrames(3);
  EXPECT_TRUE(button.activeSelf()) << "untouched while no local bike is known";

  MotoController& m = localBike();
  world().frame();
  EXPECT_FALSE(button.activeSelf());
  auto* status = m.gameObject().getComponent<MotoStatus>();
  // The write itself is asserted, since a refused one would leave the old state and make the
  // button check meaningless.
  ASSERT_TRUE(status->dislodged.trySet(true).ok());
  world().frame();
  EXPECT_TRUE(button.activeSelf());
  ASSERT_TRUE(status->dislodged.trySet(false).ok());
  world().frame();
  EXPECT_FALSE(button.activeSelf());
}

TEST(SliderLabel, ShowsTheValueInGeneralFormatWithTheDevicesSeparator) {
  struct Case {
    float value;
    char separator;
    const char* text;
  };
  // 0.1 must give "0,1" and not the longer digits of the nearest float, and a whole number such as
  // 1 or -80 has no separator at all.
  for (Case c : {Case{0.5f, ',', "0,5"}, Case{0.5f, '.', "0.5"}, Case{1.0f, ',', "1"},
                 Case{0.7495f, ',', "0,7495"}, Case{-80.0f, ',', "-80"}, Case{0.1f, ',', "0,1"}}) {
    EXPECT_EQ(TextController::generalFormat(c.value, c.separator), c.text);
  }
  World world;
  registerUiTypes(world.types());
  GameObject& s = world.createObject("Slider");
  auto& slider = s.addComponent<Slider>();
  GameObject& l = world.createObject("Label");
  auto& text = l.addComponent<Text>();
  auto& label = l.addComponent<TextController>();
  label.slider = &slider;
  slider.setValue(0.25f);
  world.frame();
  EXPECT_EQ(text.text, "0,25");
  slider.setValue(1);
  world.frame();
  EXPECT_EQ(text.text, "1");
}

}  // namespace
}  // namespace motorua
