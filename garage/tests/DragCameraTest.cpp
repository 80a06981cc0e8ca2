// The garage camera's drag: only the middle third of the screen turns it, by the last step's
// drag, and lifting every finger disarms it.

#include "garage/DragCamera.h"
#include "garage/OficinaController.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/input/Input.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

TEST(GarageDrag, TheMiddleThirdSetsTheHeadingFromTheLastStepsDrag) {
  WorldOptions one;
  one.frameDelta = World::kPhysicsStep;  // one physics step per frame
  World w(one);
  Input& in = w.systemOrAdd<Input>();
  in.setScreenSize({900, 400});  // thirds at 300 and 600
  auto& cam = w.createObject("Zelvo1").addComponent<FreeLookCamera>();
  OficinaController::shared(w).Zelvo = &cam;
  auto& drag = w.createObject("Girar").addComponent<DragCamera>();
  struct Step {
    const char* what;
    bool down;
    float x;
    float heading;  // after the step
    bool armed;
  } steps[] = {
      {"lands in the middle: armed, no turn yet", true, 400, 0, true},
      {"20 px in one step", true, 420, 6, true},
      {"held still", true, 420, 0, true},
      {"outside: ignored, stays armed", true, 700, 0, true},
      {"back inside: from the last inside x", true, 450, 9, true},
      {"lifted", false, 0, 9, false},
      {"lands at the left edge third", true, 100, 9, false},
  };
  bool touching = false;
  for (const Step& s : steps) {
    if (s.down && !touching) in.touchBegin(0, {s.x, 200});
    if (s.down && touching) in.touchMove(0, {s.x, 200});
    if (!s.down && touching) in.touchEnd(0, {s.x, 200});
    touching = s.down;
    w.frame();               // input, then the frame's physics steps
    if (!s.down) w.frame();  // the ended touch leaves the list
    EXPECT_FLOAT_EQ(cam.xAxis, s.heading) << s.what;
    EXPECT_EQ(drag.lastX.has_value(), s.armed) << s.what;
  }
}

}  // namespace
}  // namespace motorua::test
