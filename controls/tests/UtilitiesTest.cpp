/*
 * Runs small control components through world frames and checks what they leave on their objects:
 * a hold area that hides a target, a position follower, a constant-velocity mover and a yaw
 * spinner. The hold-area tests that simulate touches use the UiWorld fixture and its canvas, while
 * the others build a bare World. Touches and moves are followed by a frame before their effect is
 * checked.
 */
#include "controls/ButtonController.h"
#include "controls/GetOnlyPosition.h"
#include "controls/Movement.h"
#include "controls/RotateInYAxis.h"
#include "controls/tests/ControlsFixture.h"

namespace motorua::test {
namespace {

TEST_F(UiWorld, ButtonControllerHidesItsObjectWhileHeldAndShowsItAfter) {
  GameObject& hud = makeCanvas("HUD");
  GameObject& area = image(hud, "Hold", Placement::screen({640, 360}));
  GameObject& target = world.createObject("Target");
  target.setActive(false);
  // The area is inactive while the component is added, so objectToToggle is already set when
  // activation lets the component be created; without it, creation logs an error.
  area.setActive(false);
  auto& bc = area.addComponent<ButtonController>();
  bc.objectToToggle = &target;
  area.setActive(true);
  input.touchBegin(0, {640, 360});
  world.frame();
  EXPECT_FALSE(target.activeSelf());
  input.touchEnd(0, {640, 360});
  world.frame();
  EXPECT_TRUE(target.activeSelf()) << "shown after the release even though it began hidden";
}

TEST_F(UiWorld, ButtonControllerHiddenWhileHeldShowsItsObjectAgain) {
  GameObject& hud = makeCanvas("HUD");
  GameObject& area = image(hud, "Hold", Placement::screen({640, 360}));
  GameObject& target = world.createObject("Target");
  area.setActive(false);
  area.addComponent<ButtonController>().objectToToggle = &target;
  area.setActive(true);
  input.touchBegin(0, {640, 360});
  world.frame();
  ASSERT_FALSE(target.activeSelf());
  // No touchEnd is sent here: hiding the canvas above the held area must by itself bring the
  // target back.
  hud.setActive(false);
  world.frame();
  EXPECT_TRUE(target.activeSelf());
}

TEST(Utilities, ButtonControllerWithoutItsObjectLogsAtCreation) {
  World world;
  world.createObject("Hold").addComponent<ButtonController>();
  EXPECT_TRUE(world.log().contains("O objectToToggle não foi atribuído ao ButtonController.",
                                   LogLevel::Error));
}

TEST(Utilities, GetOnlyPositionCopiesPositionButNotRotation) {
  World world;
  GameObject& parent = world.createObject("Parent");
  parent.transform().setPositionAndRotation({1, 2, 3}, Quat::euler(0, 45, 0));
  GameObject& follower = world.createObject("Follower");
  follower.transform().setRotation(Quat::euler(10, 0, 0));
  follower.addComponent<GetOnlyPosition>().parent = &parent;
  world.frame();
  // A second move shows that the follower keeps copying after its first frame, while its own pitch
  // of 10 outlasts the parent's yaw of 45.
  parent.transform().setPosition({-4, 0, 8});
  world.frame();
  EXPECT_TRUE(near(follower.transform().position(), {-4, 0, 8}, 1e-4f));
  EXPECT_TRUE(near(follower.transform().eulerAngles(), {10, 0, 0}, 1e-3f));
}

TEST(Utilities, MovementMovesAtItsVelocityInGameTime) {
  World world;
  GameObject& go = world.createObject("Mover");
  go.addComponent<Movement>().movementVector = {1, 0, -2};
  world.setTimeScale(0.5);
  // Sixty frames make one second, which time scale 0.5 turns into 0.5 s of game time, so velocity
  // {1, 0, -2} ends at {0.5, 0, -1}.
  world.runFrames(60);
  EXPECT_TRUE(near(go.transform().position(), {0.5f, 0, -1}, 1e-4f));
}

TEST(Utilities, RotateInYAxisStartsAtZeroAndKeepsPitchAndRoll) {
  World world;
  GameObject& go = world.createObject("Spinner");
  go.transform().setRotation(Quat::euler(20, 75, 10));
  auto& spin = go.addComponent<RotateInYAxis>();
  spin.rotationsPerSecond = 2;
  // The frame applies the angle held so far and then advances it, so yaw drops from 75 to 0 first
  // and the step shows one frame later.
  world.frame(1.0 / 60);
  Vec3 e = go.transform().eulerAngles();
  EXPECT_NEAR(e.y, 0, 1e-3f) << "the first frame shows yaw 0";
  EXPECT_NEAR(e.x, 20, 1e-3f);
  EXPECT_NEAR(e.z, 10, 1e-3f);
  EXPECT_NEAR(spin.angle, 2 * 2 * kPi / 60, 1e-5f);  // about 0.209 degrees a frame
  world.frame(1.0 / 60);
  EXPECT_NEAR(go.transform().eulerAngles().y, 2 * 2 * kPi / 60, 1e-3f);
}

}  // namespace
}  // namespace motorua::test
