// The player's bike with its driving controls on the test ride scene, hosted alone: the
// controls ride it, the chase camera follows it and photo mode freezes it.

#include "controls/MobileController0.h"
#include "controls/MotoCamera.h"
#include "controls/TrocarCamera.h"
#include "controls/cameraPrint.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/ui/Ui.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

// Rides the real bike template in the test ride scene, hosted on one device. SetUp starts hosting
// without a bike, and each test calls spawn() when its own preparations, such as stored
// preferences, are done.
class Ride : public ::testing::Test {
 protected:
  // Must stay the first member: world and manager are taken from it, and members are initialised
  // in the order they are declared.
  GameDevice device{gameSetup("TestRide", /*standIns=*/false)};
  World& world = *device.world;
  NetworkManager* manager = device.manager;
  MotoController* bike = nullptr;
  MobileController0* controls = nullptr;

  void SetUp() override {
    // The scene rides solo by itself; these tests spawn the bike themselves instead.
    ASSERT_TRUE(manager->startHostOnStart) << "not the scene's networking manager";
    // Both settings have to change before device.host() below, or hosting would bring in a bike of
    // its own.
    manager->startHostOnStart = false;
    manager->playerPrefab = {};
    // Play starts on foot, which would park the bike 2.5 s in; these rides start on it.
    world.destroy(*world.findWithTag("DescerDaMoto"));
    device.host();
  }
  /// Spawns the player's bike; its controls are created before the bike's controller starts.
  void spawn() {
    // Spawning creates the components, but the bike registers itself as the local one only when it
    // starts, in the frame run below. Tests that need a stored layout must write it before calling
    // this.
    auto made =
        manager->spawnTemplate(TemplateRef{"PlayerMoto"}, 0, {0, 0.3f, 0}, Quat::identity(), true);
    ASSERT_TRUE(made.ok()) << made.error();
    bike = made.value()->getComponent<MotoController>();
    controls = made.value()->getComponent<MobileController0>();
    ASSERT_TRUE(bike && controls);
    EXPECT_FALSE(MotoController::Owner(world)) << "the local handle is set when the bike starts";
    world.frame();
    ASSERT_EQ(MotoController::Owner(world).get(), bike);
  }
  GameObject& hudObject(const char* name) {
    // Works only after spawn(), because it starts from bike, and only for names that exist under
    // DrivingControls, since both lookups are dereferenced directly.
    return *bike->gameObject().findChild("DrivingControls")->findChild(name);
  }
  Ui& ui() { return world.systemOrAdd<Ui>(); }
  Input& input() { return world.systemOrAdd<Input>(); }
  float speed() { return bike->GetSpeed(); }
};

TEST_F(Ride, WithNothingStoredTheJoystickLayoutIsShownOnceTheBikeStarts) {
  spawn();
  // The bike starts in the frame inside spawn(); this one runs with the local bike already known,
  // so the layout has been applied by the time it is checked.
  world.frame();
  EXPECT_TRUE(controls->isJoystick);
  EXPECT_TRUE(hudObject("Joystick").activeSelf());
  for (const char* b : {"Left", "Right", "Wheelie", "Stoppie"})
    EXPECT_FALSE(hudObject(b).activeSelf()) << b;
  for (const char* b : {"Forward", "Backward", "Wheelie1"})
    EXPECT_TRUE(hudObject(b).activeSelf()) << b;
  EXPECT_EQ(world.prefs().getInt("jm", -1), 1);
}

TEST_F(Ride, TheStoredButtonLayoutIsShownOnceTheBikeStarts) {
  // Stored before the spawn because the layout is read once the bike starts; 0 selects the
  // buttons.
  world.prefs().setInt("jm", 0);
  spawn();
  world.frame();
  EXPECT_FALSE(controls->isJoystick);
  EXPECT_FALSE(hudObject("Joystick").activeSelf());
  for (const char* b : {"Left", "Right", "Wheelie", "Stoppie"})
    EXPECT_TRUE(hudObject(b).activeSelf()) << b;
}

TEST_F(Ride, HoldingTheThrottleButtonForFiveSecondsPassesTenMetresASecond) {
  spawn();
  ASSERT_TRUE(ui().press("Moto/DrivingControls/Forward").ok());
  world.runFor(5);
  // The held button publishes its full value of 2, not a value limited to 1.
  EXPECT_EQ(bike->rawCustomAccelerationAxis.value(), 2);
  EXPECT_GT(speed(), 10);
  ASSERT_TRUE(ui().release("Moto/DrivingControls/Forward").ok());
  // Throttle has no ramp, so one frame after the release is enough to bring it to 0.
  world.frame();
  EXPECT_EQ(bike->customAccelerationAxis, 0);
}

TEST_F(Ride, AFingerOnTheJoystickSteersAndAsksForAWheelie) {
  spawn();
  input().touchBegin(0, {300, 200});  // the joystick covers the lower left of the screen
  world.frame();
  input().touchMove(0, {400, 200});
  // Steering eases toward the stick at 2.5 per second, so after one second it has covered about 92
  // percent of the way. A single frame would be far too short for the 0.5 checked here.
  world.runFor(1);
  EXPECT_GT(bike->customSteerAxis, 0.5f);
  EXPECT_GT(bike->customLeanAxis.value(), 0.5f);
  EXPECT_FALSE(bike->wheelieInput);
  // The finger goes back to its starting x and 140 pixels below its starting y. The wheelie flag
  // is read straight from the stick without easing, so it changes within one frame.
  input().touchMove(0, {300, 60});  // pulled down
  world.frame();
  EXPECT_TRUE(bike->wheelieInput);
  input().touchEnd(0, {300, 60});
  world.frame();
  EXPECT_FALSE(bike->wheelieInput);
}

TEST_F(Ride, AFingerOnASteerButtonSteersInTheButtonLayout) {
  world.prefs().setInt("jm", 0);
  spawn();
  world.frame();
  auto rect = ui().screenRect(hudObject("Right"));
  ASSERT_TRUE(rect) << rect.error();
  // The touch is placed at the button's real screen position, so this also covers the layout and
  // hit testing of the HUD.
  input().touchBegin(1, rect->center());
  // At the ramp rates used in DrivingControlsTest, full steering takes 1/6 s and the way back 1/3
  // s, so half a second is enough for each.
  world.runFor(0.5);
  EXPECT_EQ(bike->customSteerAxis, 1);
  input().touchEnd(1, rect->center());
  world.runFor(0.5);
  EXPECT_EQ(bike->customSteerAxis, 0);
}

TEST_F(Ride, BrakeAndStoppieButtonsLiftTheRearWheelInTheButtonLayout) {
  world.prefs().setInt("jm", 0);
  spawn();
  ASSERT_TRUE(ui().press("Moto/DrivingControls/Forward").ok());
  world.runFor(3);
  // A stoppie needs speed to brake from, so the test stops here if the bike has not gathered
  // enough.
  ASSERT_GT(speed(), 8);
  ASSERT_TRUE(ui().release("Moto/DrivingControls/Forward").ok());
  ASSERT_TRUE(ui().press("Moto/DrivingControls/Backward").ok());
  ASSERT_TRUE(ui().press("Moto/DrivingControls/Stoppie").ok());
  bool lifted = false;
  // Looks at every frame for up to 1.5 s and stops at the first lift. The wheel may come down
  // again, so a single look at the end could miss it.
  for (double end = world.time() + 1.5; world.time() < end && !lifted;) {
    world.frame();
    lifted = bike->isOnStoppie;
  }
  EXPECT_TRUE(lifted) << "the stoppie button's value adds to the brake's";
}

TEST_F(Ride, TheKeyboardRidesThroughTheButtons) {
  spawn();
  input().keyDown(Key::W);
  world.runFor(3);
  EXPECT_GT(speed(), 5);
  // The key does not drive the bike directly; it holds the on-screen button, which the controls
  // then read.
  EXPECT_EQ(hudObject("Forward").getComponent<MobileButtonHandler>()->buttonPressed, 1);
  // Both keys change before the next frame, so the bike goes from throttle to brake with no
  // coasting in between.
  input().keyUp(Key::W);
  input().keyDown(Key::S);
  float before = speed();
  world.runFor(1);
  EXPECT_EQ(bike->customAccelerationAxis, -2);
  EXPECT_LT(speed(), before - 2) << "the brake key brakes";
}

TEST_F(Ride, TheChaseCameraFollowsTheBikeFromBehind) {
  spawn();
  auto* chase = world.findWithTag("MainCamera")->getComponent<MotoCamera>();
  ASSERT_TRUE(chase);
  EXPECT_EQ(chase->target.get(), &bike->transform());
  input().keyDown(Key::W);
  world.runFor(4);
  // Projected on the bike's forward direction, this offset is negative when the camera is behind,
  // whichever way the bike has turned by then.
  Vec3 toCamera = chase->transform().position() - bike->transform().position();
  EXPECT_LT(dot(toCamera, bike->transform().forward()), -3) << "behind the bike";
  EXPECT_GT(toCamera.y, 1);
}

TEST_F(Ride, TheSecondCameraTakesTheLocalBikeWhenItStarts) {
  spawn();
  auto* trocar = bike->gameObject().findChild("Canvas CAMERA")->getComponent<TrocarCamera>();
  ASSERT_TRUE(trocar);
  // The camera switcher on the bike must hold this very bike, taken from the local handle that is
  // set at the bike's start.
  EXPECT_EQ(trocar->mt.get(), bike);
  EXPECT_FALSE(world.log().contains("TrocarCamera", LogLevel::Error));
}

TEST_F(Ride, PhotoModeFreezesTheLocalBikeAndHidesTheDrivingControls) {
  // Created before the bike so that a search by tag would return it first. Photo mode has to pick
  // the local bike, and the decoy must stay where it is.
  GameObject& decoy = world.createObject("OtherBike");  // found first by a tag search
  decoy.setTag("Moto");
  decoy.transform().setPosition({50, 0, 50});
  spawn();
  input().keyDown(Key::W);
  world.runFor(2);
  ASSERT_GT(speed(), 3);
  // The first root only gives the pointer a valid start; the loop replaces it with the object
  // named "PhotoCamera".
  GameObject* photo = world.roots()[0];
  for (auto* r : world.roots())
    if (r->name() == "PhotoCamera") photo = r;
  // Read before the click, because the photo camera is expected ten metres above this spot.
  Vec3 at = bike->transform().position();
  ASSERT_TRUE(ui().click("PhotoHud/PhotoButton").ok());
  world.frame();
  ASSERT_TRUE(photo->activeSelf());
  EXPECT_TRUE(near(photo->transform().position(), at + Vec3{0, 10, 0}, 0.2f));
  EXPECT_FALSE(bike->gameObject().findChild("DrivingControls")->activeSelf());
  EXPECT_FALSE(world.findWithTag("MainCamera"));

  // The reference pose is taken after photo mode has begun, so movement up to the click does not
  // count against the freeze.
  Vec3 frozenAt = bike->transform().position();
  Quat frozenRot = bike->transform().rotation();
  world.runFor(1);  // 50 physics steps, the throttle key still held
  EXPECT_TRUE(near(bike->transform().position(), frozenAt, 1e-3f));
  EXPECT_LT(angle(bike->transform().rotation(), frozenRot), 0.01f);
  EXPECT_TRUE(near(decoy.transform().position(), {50, 0, 50}, 1e-4f));

  ASSERT_TRUE(ui().click("PhotoHud/PhotoButton").ok());
  world.frame();
  EXPECT_FALSE(photo->activeSelf());
  EXPECT_TRUE(bike->gameObject().findChild("DrivingControls")->activeSelf());
  EXPECT_TRUE(world.findWithTag("MainCamera"));
  // W has been down all along, so the bike must drive off without any new input.
  world.runFor(1);
  EXPECT_GT(distance(bike->transform().position(), frozenAt), 1) << "free again";
}

TEST_F(Ride, LeavingPhotoModeShowsExactlyTheInBikeButtonsHiddenOnEntry) {
  spawn();
  GameObject& garage = world.createObject("GarageButton");
  garage.setTag("botoesDentroMoto");
  // Hidden before photo mode begins, so it is not among the objects that leaving photo mode has to
  // show again.
  garage.setActive(false);
  GameObject& cameraButton =
      *bike->gameObject().findChild("Canvas CAMERA")->findChild("CameraButton");
  ASSERT_TRUE(ui().click("PhotoHud/PhotoButton").ok());
  world.frame();
  EXPECT_FALSE(cameraButton.activeSelf());
  // The per-frame hiding catches this button, but it must not be added to the set restored on
  // exit, or it would be left visible at the end.
  garage.setActive(true);  // appears during photo mode
  world.frame();
  EXPECT_FALSE(garage.activeSelf()) << "hidden again the next frame";
  ASSERT_TRUE(ui().click("PhotoHud/PhotoButton").ok());
  world.frame();
  // This button was visible on entry, so it comes back, while the garage button stays hidden.
  EXPECT_TRUE(cameraButton.activeSelf());
  EXPECT_TRUE(bike->gameObject().findChild("DrivingControls")->activeSelf());
  EXPECT_FALSE(garage.activeSelf()) << "it was not hidden on entry";
}

}  // namespace
}  // namespace motorua::test
