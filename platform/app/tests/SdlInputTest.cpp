// SDL events as the window receives them, translated into the input model and the
// application's focus and pause state. No window is opened: the events are made here.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/app/WindowParts.h"
#include "platform/input/Input.h"

namespace motorua {
namespace {

struct SdlFeedFixture : ::testing::Test {
  World w;
  UiDrawing drawing{w};  // not started: it draws nothing and takes no pointer
  // A 640 x 360 window on a display with two drawable pixels per window pixel.
  WindowMetrics metrics{1280, 720, 640, 360};
  Input& input() { return w.systemOrAdd<Input>(); }

  void feed(SDL_Event e) { ASSERT_TRUE(feedEvent(w, drawing, e, metrics)); }
  void key(Uint32 type, SDL_Scancode s, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = s;
    e.key.repeat = repeat ? 1 : 0;
    feed(e);
  }
  void window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    feed(e);
  }
};

TEST_F(SdlFeedFixture, KeysMapToTheModelsKeysAndRepeatsAreNotNewPresses) {
  struct Case {
    SDL_Scancode scancode;
    Key key;
  };
  for (Case c : {Case{SDL_SCANCODE_W, Key::W}, Case{SDL_SCANCODE_0, Key::Digit0},
                 Case{SDL_SCANCODE_9, Key::Digit9}, Case{SDL_SCANCODE_F12, Key::F12},
                 Case{SDL_SCANCODE_SPACE, Key::Space}, Case{SDL_SCANCODE_RETURN, Key::Enter},
                 Case{SDL_SCANCODE_AC_BACK, Key::Escape}, Case{SDL_SCANCODE_LSHIFT, Key::LeftShift},
                 Case{SDL_SCANCODE_RIGHT, Key::Right}}) {
    key(SDL_KEYDOWN, c.scancode);
    w.frame();
    EXPECT_TRUE(input().wentDown(c.key)) << keyName(c.key);
    key(SDL_KEYDOWN, c.scancode, true);
    w.frame();
    EXPECT_TRUE(input().held(c.key)) << keyName(c.key);
    EXPECT_FALSE(input().wentDown(c.key)) << "a held key's repeats are not presses";
    key(SDL_KEYUP, c.scancode);
    w.frame();
    EXPECT_FALSE(input().held(c.key)) << keyName(c.key);
  }
}

TEST_F(SdlFeedFixture, PointerPositionsAreDrawablePixelsFromTheBottomLeft) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 100;  // window pixels from the top left
  down.button.y = 50;
  feed(down);
  w.frame();
  EXPECT_TRUE(input().mouseHeld(MouseButton::Left));
  EXPECT_EQ(input().mousePosition(), (Vec2{200, 620}));

  SDL_Event touch{};
  touch.type = SDL_FINGERDOWN;
  touch.tfinger.fingerId = 7;
  touch.tfinger.x = 0.25f;  // of the window's width and height, from the top left
  touch.tfinger.y = 0.75f;
  feed(touch);
  w.frame();
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().touch(0).fingerId, 7);
  EXPECT_EQ(input().touch(0).position, (Vec2{320, 180}));

  // The mouse events SDL makes up from touches would count the finger twice.
  SDL_Event fake = down;
  fake.button.which = SDL_TOUCH_MOUSEID;
  fake.type = SDL_MOUSEBUTTONUP;
  feed(fake);
  w.frame();
  EXPECT_TRUE(input().mouseHeld(MouseButton::Left));
}

TEST_F(SdlFeedFixture, LosingFocusReleasesWhatWasHeldAndMinimisingPausesOnce) {
  std::vector<std::string> seen;
  w.app().focusChanged.add([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
  w.app().pauseChanged.add([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
  key(SDL_KEYDOWN, SDL_SCANCODE_W);
  w.frame();
  ASSERT_TRUE(input().held(Key::W));

  window(SDL_WINDOWEVENT_FOCUS_LOST);
  window(SDL_WINDOWEVENT_MINIMIZED);
  w.frame();
  EXPECT_FALSE(input().held(Key::W)) << "a throttle key must not stay held";
  window(SDL_WINDOWEVENT_RESTORED);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  w.frame();
  window(SDL_WINDOWEVENT_RESTORED);  // after a maximise: nothing was paused
  w.frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
  EXPECT_FALSE(w.app().paused());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(feedEvent(w, drawing, quit, metrics));
}

}  // namespace
}  // namespace motorua
