/*
 * Checks the two ways a player changes the view: a switcher that steps through free-look cameras
 * and a plain one, and a touch area whose drag turns a free-look orbit. The switcher tests read
 * the result from object activity and camera priorities. The drag tests send touches or mouse
 * input through the UI; each frame TouchField turns them into a pixel distance, which Cinetouch
 * applies to the orbit in that same frame.
 */
#include "controls/CameraSwitcher.h"
#include "controls/Cinetouch.h"
#include "controls/TouchField.h"
#include "controls/tests/ControlsFixture.h"
#include "platform/render/Camera.h"

namespace motorua::test {
namespace {

// ---- camera switcher ----

class Switcher : public ::testing::TestWithParam<int> {
 protected:
  World world;
  GameObject& mainCam = world.createObject("Main Camera");
  GameObject& plain = world.createObject("First Camera");
  std::vector<FreeLookCamera*> freeLooks;
  CameraSwitcher* switcher = nullptr;

  // Builds a switcher with n free-look cameras. Its object stays inactive while the cameras are
  // filled in, because creation runs on activation and must find them there. Creation then hides
  // the plain camera and raises the first free-look camera to priority 10.
  void make(int n) {
    mainCam.setTag("MainCamera");
    mainCam.addComponent<Camera>();
    plain.addComponent<Camera>();
    GameObject& s = world.createObject("Switcher");
    s.setActive(false);
    switcher = &s.addComponent<CameraSwitcher>();
    for (int i = 0; i < n; ++i) {
      auto& c = world.createObject("FreeLook" + std::to_string(i)).addComponent<FreeLookCamera>();
      c.priority = 0;
      freeLooks.push_back(&c);
      switcher->cameras.emplace_back(&c);
    }
    switcher->FirstCamera = plain.getComponent<Camera>();
    s.setActive(true);
  }
  /// The camera shown: "plain" with the main camera off, else the free-look camera with
  /// priority 10 while every other one has 0.
  std::string shown() {
    // "none" and "both" are never expected by a test, so a state with no camera or with two shows
    // up as a plain mismatch.
    if (!mainCam.activeSelf()) return plain.activeSelf() ? "plain" : "none";
    if (plain.activeSelf()) return "both";
    std::string out = "main";
    for (size_t i = 0; i < freeLooks.size(); ++i)
      if (freeLooks[i]->priority == 10) out = std::to_string(i);
    return out;
  }
};

TEST_P(Switcher, CyclesFreeLookCamerasThenThePlainCameraThenBack) {
  int n = GetParam();
  make(n);
  std::vector<std::string> seen{shown()};
  // n + 2 presses go once round the cycle and one step into the next. For n = 1 the states seen
  // are 0, plain, 0, plain; for n = 3 they are 0, 1, 2, plain, 0, 1.
  for (int press = 0; press < n + 2; ++press) {
    switcher->SwitchCameras();
    seen.push_back(shown());
  }
  std::vector<std::string> want;
  if (n == 0) {
    // With no free-look cameras there is nothing to step through, and the main camera stays on at
    // every press.
    want = {"main", "main", "main"};
  } else {
    for (int i = 0; i < n; ++i) want.push_back(std::to_string(i));
    want.push_back("plain");
    want.push_back("0");
    want.push_back(n > 1 ? "1" : "plain");
  }
  EXPECT_EQ(seen, want);
}

INSTANTIATE_TEST_SUITE_P(Controls, Switcher, ::testing::Values(0, 1, 3));

// A separate fixture name is needed because gtest does not allow TEST_F and TEST_P in one suite.
// GetParam() has no value here, so the test passes 3 to make() itself.
class SwitcherOfThree : public Switcher {};

TEST_F(SwitcherOfThree, TheLastFreeLookCameraKeepsItsPriorityWhileThePlainCameraShows) {
  make(3);
  switcher->SwitchCameras();
  switcher->SwitchCameras();
  switcher->SwitchCameras();
  EXPECT_EQ(shown(), "plain");
  // shown() reports "plain" before it looks at priorities, so the kept priority has to be checked
  // directly.
  EXPECT_EQ(freeLooks[2]->priority, 10);
}

TEST(SwitcherNoMainCamera, LogsOnceAndStillSwitches) {
  World world;
  GameObject& plain = world.createObject("First Camera");
  plain.addComponent<Camera>();
  GameObject& s = world.createObject("Switcher");
  s.setActive(false);
  auto& sw = s.addComponent<CameraSwitcher>();
  sw.FirstCamera = plain.getComponent<Camera>();
  s.setActive(true);
  EXPECT_EQ(world.log().count("MainCamera não encontrada. Certifique-se de que a câmera "
                              "principal tenha a tag 'MainCamera'."),
            1u);
  EXPECT_TRUE(plain.activeSelf()) << "creation stopped before hiding it";
  // The failed creation leaves the component usable up to a point: the press hides the plain
  // camera first and throws only when it reaches the main camera.
  EXPECT_THROW(sw.SwitchCameras(), MissingReference) << "switching runs, then needs the camera";
  EXPECT_FALSE(plain.activeSelf());
}

// ---- touch field and its orbit ----

class TouchDrag : public UiWorld {
 protected:
  TouchField* field = nullptr;
  FreeLookCamera* freeLook = nullptr;
  Cinetouch* cine = nullptr;

  void SetUp() override {
    GameObject& hud = makeCanvas("HUD");
    // The area is centred on (640, 360) and covers x 440 to 840 and y 160 to 560. Touches outside
    // it must not reach the field.
    GameObject& area = image(hud, "TouchArea", Placement::screen({640, 360}, {400, 400}));
    field = &area.addComponent<TouchField>();
    freeLook = &world.createObject("FreeLook").addComponent<FreeLookCamera>();
    freeLook->yAxis = 0.5f;
    cine = &world.createObject("Cinetouch").addComponent<Cinetouch>();
    cine->cineCam = freeLook;
    cine->touchField = field;
  }
};

TEST_F(TouchDrag, ReportsTheMoveSinceTheLastFrameUntilReleased) {
  input.touchBegin(4, {600, 300});
  world.frame();
  EXPECT_TRUE(field->Pressed);
  EXPECT_EQ(field->PointerId, 4);
  // The first frame of a press has no earlier position to compare with, so it reports no movement.
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  input.touchMove(4, {612, 295});
  world.frame();
  EXPECT_EQ(field->TouchDist, Vec2(12, -5));
  world.frame();
  EXPECT_EQ(field->TouchDist, Vec2(0, 0)) << "a still finger moves nothing";
  input.touchEnd(4, {612, 295});
  world.frame();
  EXPECT_FALSE(field->Pressed);
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
}

// Two fingers: the earlier one lifts, so the field's finger moves to index 0 of the touch
// list while its id stays 1. The field must keep following it, with no jump.
TEST_F(TouchDrag, FollowsItsOwnFingerWhenAnEarlierOneLifts) {
  input.touchBegin(0, {100, 650});  // outside the field
  world.frame();
  input.touchBegin(1, {640, 360});
  world.frame();
  ASSERT_EQ(field->PointerId, 1);
  input.touchEnd(0, {100, 650});
  // The lifted finger needs these frames to leave the touch list; the count is checked before
  // going on.
  world.frame();
  world.frame();
  ASSERT_EQ(input.touchCount(), 1);
  input.touchMove(1, {645, 362});
  world.frame();
  EXPECT_EQ(field->TouchDist, Vec2(5, 2));
  float heading = freeLook->xAxis;
  // The finger moved 5 pixels, worth at most 33.3 degrees. Mixing up the two fingers' positions
  // would give a distance of hundreds of pixels and break this bound.
  EXPECT_LT(std::fabs(heading), 5 * 200 * 2 / 60.0f + 1e-3f) << "no jump from another pointer";
}

TEST_F(TouchDrag, MousePointerDragsWithTheMousePosition) {
  input.pointerMove({640, 360});
  input.pointerDown(MouseButton::Left, {640, 360});
  world.frame();
  ASSERT_TRUE(field->Pressed);
  // The mouse has its own pointer id, so the field must read the mouse position and not search the
  // touch list.
  EXPECT_EQ(field->PointerId, Input::kMousePointer);
  input.pointerMove({630, 380});
  world.frame();
  EXPECT_EQ(field->TouchDist, Vec2(-10, 20));
}

TEST_F(TouchDrag, TenPixelsInOneFrameTurnTheOrbit) {
  input.touchBegin(2, {640, 360});
  world.frame(1.0 / 60);
  float x0 = freeLook->xAxis, y0 = freeLook->yAxis;
  input.touchMove(2, {650, 370});
  world.frame(1.0 / 60);
  // Horizontal pixels are scaled by 200 x 2 x dt and vertical ones by 2 x dt. From its start at
  // 0.5 the vertical axis ends near 0.83.
  EXPECT_NEAR(freeLook->xAxis - x0, 10 * 200 * 2 / 60.0f, 1e-3f);  // 66.7 degrees
  EXPECT_NEAR(freeLook->yAxis - y0, 10 * 2 / 60.0f, 1e-5f);        // 0.33
}

TEST_F(TouchDrag, CinetouchWithoutACameraStaysIdle) {
  cine->cineCam.reset();
  input.touchBegin(2, {640, 360});
  world.frame();
  input.touchMove(2, {700, 360});
  world.frame();
  // The drag of 60 pixels would have turned the orbit by hundreds of degrees, so 0 shows that the
  // component did not run on.
  EXPECT_EQ(freeLook->xAxis, 0);
  EXPECT_TRUE(world.log().contains("Cinetouch", LogLevel::Error));
}

}  // namespace
}  // namespace motorua::test
