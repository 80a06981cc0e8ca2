#pragma once
// The --input file: a JSON timeline of events the headless runner feeds to the World at game
// times. Keys, pointer and touches go to the input model, press/release/click to UI objects by
// path, focus and pause to the application services. An event is applied just before the
// first frame whose game time reaches its time.
//
//   {"events": [
//     {"time": 0.5, "type": "keyDown", "key": "w"},          also keyUp
//     {"time": 1.0, "type": "click", "path": "HUD/Lights"},  also press, release
//     {"time": 1.0, "type": "pointer", "position": [x, y]},  a move; with "down": true/false
//                                                            and "button": left/right/middle
//     {"time": 1.2, "type": "touch", "id": 0, "phase": "began", "position": [x, y]},
//                                                            phases began/moved/ended/canceled
//     {"time": 1.4, "type": "type", "path": "HUD/Name", "text": "Sala1"}, typed into a field
//     {"time": 1.5, "type": "choose", "path": "HUD/List", "index": 1},   a dropdown option
//     {"time": 1.6, "type": "pickColor", "path": "HUD/Picker", "color": [r, g, b, a]},
//     {"time": 1.7, "type": "slide", "path": "HUD/Slider", "value": 4.5},
//     {"time": 2.0, "type": "focus", "value": false},        also pause
//   ]}
//
// Positions are screen pixels, origin bottom left.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/math/Color.h"
#include "platform/math/Vec.h"

namespace motorua::app {

struct TimedEvent {
  enum class Kind {
    KeyDown,
    KeyUp,
    Press,
    Release,
    Click,
    Type,
    Choose,
    PickColor,
    Slide,
    Pointer,
    Touch,
    Focus,
    Pause
  };
  enum class TouchPhase { Began, Moved, Ended, Canceled };
  enum class Button { Left, Right, Middle };

  double time = 0;  // game seconds
  Kind kind = Kind::Focus;
  std::string key;       // key events; the text of a type event
  std::string path;      // UI events: the object path
  Vec2 position;         // pointer and touch, in screen pixels
  bool hasDown = false;  // pointer: false moves only, true presses or releases `button`
  bool down = false;
  Button button = Button::Left;
  int touchId = 0;
  TouchPhase phase = TouchPhase::Began;
  bool value = false;  // focus gained, paused
  int index = 0;       // choose: the option
  float amount = 0;    // slide: the slider's value
  Color color;         // pickColor
};

const char* toString(TimedEvent::Kind kind);

/// Events in time order (stable: events at one time keep their file order).
/// Errors are one line naming the file, the event index and the field.
Result<std::vector<TimedEvent>> parseTimeline(std::string_view json, std::string_view file);
Result<std::vector<TimedEvent>> readTimeline(const std::string& path);

}  // namespace motorua::app
