/*
 * Checks how timeline JSON becomes a list of TimedEvent values: the fields each kind fills, the
 * order of the result, and the messages for bad input. Most cases hand text straight to
 * parseTimeline(), whose second argument is the name used in errors. The last test goes through
 * readTimeline() with real paths.
 */
#include "app/Timeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace motorua::app {
namespace {

using K = TimedEvent::Kind;

// The events are listed out of order, so the indices below refer to the sorted list and not to the
// text. Kinds pickColor and slide are left to the next test.
TEST(Timeline, ReadsEveryKindInTimeOrder) {
  auto t = parseTimeline(R"({"events": [
    {"time": 2.0, "type": "pause", "value": true},
    {"time": 0.5, "type": "keyDown", "key": "w"},
    {"time": 1.0, "type": "click", "path": "Canvas/Play"},
    {"time": 0.5, "type": "pointer", "position": [10, 20.5]},
    {"time": 1.0, "type": "pointer", "position": [1, 2], "down": true, "button": "right"},
    {"time": 1.5, "type": "touch", "id": 3, "phase": "moved", "position": [5, 6]},
    {"time": 0.0, "type": "focus", "value": false},
    {"time": 1.0, "type": "press", "path": "Canvas/Gas"},
    {"time": 1.25, "type": "release", "path": "Canvas/Gas"},
    {"time": 3, "type": "keyUp", "key": "w"},
    {"time": 4, "type": "type", "path": "Form/Name", "text": "Sala 1"},
    {"time": 4, "type": "choose", "path": "Form/Size", "index": 2}
  ]})",
                         "in.json");
  ASSERT_TRUE(t) << t.error();
  const auto& e = t.value();
  ASSERT_EQ(e.size(), 12u);
  EXPECT_EQ(e[10].kind, K::Type);
  EXPECT_EQ(e[10].path, "Form/Name");
  // A "type" event has no field of its own for its text, which is kept in key.
  EXPECT_EQ(e[10].key, "Sala 1");
  EXPECT_EQ(e[11].kind, K::Choose);
  EXPECT_EQ(e[11].index, 2);
  // Sorted by time; events at one time keep their file order.
  std::vector<K> kinds;
  for (auto& x : e) kinds.push_back(x.kind);
  // The sort must be stable. At 0.5 s the key comes before the pointer, and at 1.0 s click,
  // pointer and press follow each other as written, which matters when one depends on another.
  EXPECT_EQ(kinds, (std::vector<K>{K::Focus, K::KeyDown, K::Pointer, K::Click, K::Pointer, K::Press,
                                   K::Release, K::Touch, K::Pause, K::KeyUp, K::Type, K::Choose}));
  EXPECT_FALSE(e[0].value);
  EXPECT_EQ(e[1].key, "w");
  // Without "down" the event is a plain move. hasDown tells that apart from a release, where down
  // is given as false.
  EXPECT_FALSE(e[2].hasDown);
  EXPECT_FLOAT_EQ(e[2].position.y, 20.5f);
  EXPECT_EQ(e[3].path, "Canvas/Play");
  EXPECT_TRUE(e[4].hasDown);
  EXPECT_TRUE(e[4].down);
  EXPECT_EQ(e[4].button, TimedEvent::Button::Right);
  EXPECT_EQ(e[7].touchId, 3);
  EXPECT_EQ(e[7].phase, TimedEvent::TouchPhase::Moved);
  EXPECT_TRUE(e[8].value);
  // Written as the integer 3 in the text; a time may be any JSON number from 0 up.
  EXPECT_DOUBLE_EQ(e[9].time, 3.0);
}

// Covers events that set a widget's state directly: an index, a color and a number.
TEST(Timeline, ReadsTheWidgetEvents) {
  auto t = parseTimeline(R"({"events": [
    {"time": 1, "type": "choose", "path": "HUD/List", "index": 2},
    {"time": 2, "type": "pickColor", "path": "HUD/Picker", "color": [0.5, 0.25, 1]},
    {"time": 3, "type": "slide", "path": "HUD/Slider", "value": 4.5}
  ]})",
                         "in.json");
  ASSERT_TRUE(t) << t.error();
  const auto& e = t.value();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].kind, K::Choose);
  EXPECT_EQ(e[0].index, 2);
  EXPECT_EQ(e[1].kind, K::PickColor);
  EXPECT_EQ(e[1].path, "HUD/Picker");
  EXPECT_FLOAT_EQ(e[1].color.g, 0.25f);
  // The text gives three channels, so alpha comes from the default.
  EXPECT_FLOAT_EQ(e[1].color.a, 1) << "opaque unless given";
  EXPECT_EQ(e[2].kind, K::Slide);
  // The number from "value" goes to amount, while for focus and pause the same JSON name fills the
  // boolean value.
  EXPECT_FLOAT_EQ(e[2].amount, 4.5f);
}

TEST(Timeline, RefusesBadEventsNamingIndexAndField) {
  // Pairs of input and a piece of the expected message, from the shape of the document, through
  // the fields common to the events, to those of single kinds. Types are not converted: "1" is no
  // time and 1 is no boolean. Fields that do not belong are refused rather than ignored, as with a
  // path on keyUp or a button without "down". Events count from 0, so a bad second event is
  // reported as event 1.
  const std::pair<const char*, const char*> cases[] = {
      {"", "in.json: not valid JSON"},
      {"[]", "in.json: expected {\"events\": [...]}"},
      {R"({"events": {}})", "expected {\"events\": [...]}"},
      {R"({"events": [], "extra": 1})", "in.json: extra: not an entry"},
      {R"({"events": [5]})", "event 0: event: expected a JSON object"},
      {R"({"events": [{"type": "focus", "value": true}]})", "event 0: time: missing"},
      {R"({"events": [{"time": -1, "type": "focus", "value": true}]})", "event 0: time:"},
      {R"({"events": [{"time": "1", "type": "focus", "value": true}]})", "event 0: time:"},
      {R"({"events": [{"time": 1}]})", "event 0: type: missing"},
      {R"({"events": [{"time": 1, "type": "type", "path": "A"}]})", "event 0: text: missing"},
      {R"({"events": [{"time": 1, "type": "choose", "path": "A", "index": -1}]})",
       "event 0: index: expected an integer 0 or more"},
      {R"({"events": [{"time": 0, "type": "focus", "value": true},
                      {"time": 1, "type": "jump"}]})",
       "event 1: type: 'jump' is not"},
      {R"({"events": [{"time": 1, "type": "focus"}]})", "event 0: value: missing"},
      {R"({"events": [{"time": 1, "type": "pause", "value": 1}]})", "event 0: value: expected"},
      {R"({"events": [{"time": 1, "type": "keyDown"}]})", "event 0: key: missing"},
      {R"({"events": [{"time": 1, "type": "keyDown", "key": ""}]})", "event 0: key: expected"},
      {R"({"events": [{"time": 1, "type": "keyUp", "key": "w", "path": "X"}]})",
       "event 0: path: not a field of this event"},
      {R"({"events": [{"time": 1, "type": "click"}]})", "event 0: path: missing"},
      {R"({"events": [{"time": 1, "type": "pointer", "position": [1]}]})",
       "event 0: position: expected [x, y]"},
      {R"({"events": [{"time": 1, "type": "pointer", "position": [1, "a"]}]})",
       "event 0: position: expected [x, y]"},
      {R"({"events": [{"time": 1, "type": "pointer", "position": [1, 2], "button": "left"}]})",
       "event 0: button: needs \"down\""},
      {R"({"events": [{"time": 1, "type": "pointer", "position": [1, 2], "down": true,
                       "button": "thumb"}]})",
       "event 0: button: 'thumb' is not"},
      {R"({"events": [{"time": 1, "type": "touch", "position": [1, 2], "phase": "began"}]})",
       "event 0: id: missing"},
      {R"({"events": [{"time": 1, "type": "touch", "id": -2, "position": [1, 2],
                       "phase": "began"}]})",
       "event 0: id: expected"},
      {R"({"events": [{"time": 1, "type": "touch", "id": 0, "position": [1, 2],
                       "phase": "hover"}]})",
       "event 0: phase: 'hover' is not"},
      {R"({"events": [{"time": 1, "type": "choose", "path": "A/List"}]})",
       "event 0: index: missing"},
      {R"({"events": [{"time": 1, "type": "pickColor", "path": "A/P", "color": [1, 0]}]})",
       "event 0: color: expected [r, g, b]"},
      {R"({"events": [{"time": 1, "type": "pickColor", "path": "A/P", "color": [2, 0, 0]}]})",
       "event 0: color: expected channels from 0 to 1"},
      {R"({"events": [{"time": 1, "type": "slide", "path": "A/S", "value": "x"}]})",
       "event 0: value: expected a number"},
  };
  for (auto [text, fragment] : cases) {
    auto t = parseTimeline(text, "in.json");
    ASSERT_FALSE(t) << text;
    // Only a fragment is compared, so the rest of the wording can change without touching the
    // table.
    EXPECT_NE(t.error().find(fragment), std::string::npos) << text << "\n-> " << t.error();
    // Some inputs span two lines, but the message must stay on one.
    EXPECT_EQ(t.error().find('\n'), std::string::npos) << t.error();
  }
}

TEST(Timeline, ReadsFilesAndRefusesMissingOnes) {
  // The process id keeps test processes running at the same time apart.
  auto dir =
      std::filesystem::temp_directory_path() / ("motorua-timeline-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "in.json").string();
  // The temporary stream closes at the semicolon, so the file is complete before it is read.
  std::ofstream(path) << R"({"events": [{"time": 0.25, "type": "focus", "value": false}]})";

  auto t = readTimeline(path);
  ASSERT_TRUE(t) << t.error();
  ASSERT_EQ(t.value().size(), 1u);
  EXPECT_DOUBLE_EQ(t.value()[0].time, 0.25);

  // A directory exists but holds no timeline, so it must be refused just like an absent file.
  for (std::string bad : {(dir / "absent.json").string(), dir.string()}) {
    auto m = readTimeline(bad);
    ASSERT_FALSE(m) << bad;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the path.
    EXPECT_EQ(m.error().rfind(bad + ": ", 0), 0u) << m.error();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace motorua::app
