/*
 * Parses an input timeline strictly: the first problem anywhere refuses the whole text.
 * readTimeline loads the file and hands its text to parseTimeline, which checks the outer object
 * and gives each event its own EventReader. readEvent pulls fields through that reader, which
 * remembers the names asked for and keeps the first error. Once a kind's fields are read, leftover
 * keys are refused, and the accepted events are sorted by time.
 */
#include "app/Timeline.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#ifdef MOTORUA_HAS_INPUT
#include "platform/input/Key.h"
#endif

namespace motorua::app {

namespace {

struct KindName {
  TimedEvent::Kind kind;
  const char* name;
};
// Used in both directions: readEvent looks up a kind by name, toString a name by kind. The error
// text in readEvent lists these names by hand, so a new kind must be added there as well.
constexpr KindName kKinds[] = {
    {TimedEvent::Kind::KeyDown, "keyDown"},     {TimedEvent::Kind::KeyUp, "keyUp"},
    {TimedEvent::Kind::Press, "press"},         {TimedEvent::Kind::Release, "release"},
    {TimedEvent::Kind::Click, "click"},         {TimedEvent::Kind::Pointer, "pointer"},
    {TimedEvent::Kind::Touch, "touch"},         {TimedEvent::Kind::Focus, "focus"},
    {TimedEvent::Kind::Pause, "pause"},         {TimedEvent::Kind::Choose, "choose"},
    {TimedEvent::Kind::PickColor, "pickColor"}, {TimedEvent::Kind::Slide, "slide"},
    {TimedEvent::Kind::Type, "type"},
};

struct PhaseName {
  TimedEvent::TouchPhase phase;
  const char* name;
};
constexpr PhaseName kPhases[] = {
    {TimedEvent::TouchPhase::Began, "began"},
    {TimedEvent::TouchPhase::Moved, "moved"},
    {TimedEvent::TouchPhase::Ended, "ended"},
    {TimedEvent::TouchPhase::Canceled, "canceled"},
};

struct ButtonName {
  TimedEvent::Button button;
  const char* name;
};
constexpr ButtonName kButtons[] = {
    {TimedEvent::Button::Left, "left"},
    {TimedEvent::Button::Right, "right"},
    {TimedEvent::Button::Middle, "middle"},
};

// Reads one event; `fail` names the field and the reason.
class EventReader {
 public:
  // Only a reference to `j` is kept, so the JSON must outlive the reader.
  EventReader(const Json& j, std::string where) : j_(j), where_(std::move(where)) {}

  std::string error;

  // Keeps the first failure and drops later ones. It returns false so that a caller can report and
  // leave in one statement. A missing key in the third event of a.json reads "a.json: event 2:
  // key: missing".
  bool fail(const std::string& field, const std::string& why) {
    if (error.empty()) error = where_ + ": " + field + ": " + why;
    return false;
  }
  // The name is recorded even when the field is absent, because noOthers compares the event's keys
  // with this list. An absent optional field gives null and sets no error.
  const Json* get(const char* field, bool required) {
    used_.push_back(field);
    const Json* v = j_.find(field);
    if (!v && required) fail(field, "missing");
    return v;
  }
  bool text(const char* field, std::string& out) {
    const Json* v = get(field, true);
    if (!v) return false;
    if (!v->isString() || v->asString().empty()) return fail(field, "expected a text");
    out = v->asString();
    return true;
  }
  // An absent optional field counts as success and leaves `out` as it was.
  bool boolean(const char* field, bool& out, bool required) {
    const Json* v = get(field, required);
    if (!v) return !required;
    if (!v->isBool()) return fail(field, "expected true or false");
    out = v->asBool();
    return true;
  }
  bool point(const char* field, Vec2& out) {
    const Json* v = get(field, true);
    if (!v) return false;
    const Json::Array& xy = v->items();
    if (xy.size() != 2 || !xy[0].isNumber() || !xy[1].isNumber())
      return fail(field, "expected [x, y]");
    out = {float(xy[0].asNumber()), float(xy[1].asNumber())};
    // Tested after narrowing to float: 1e39 is finite as a double but too large for a float, so it
    // is refused here.
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) return fail(field, "expected [x, y]");
    return true;
  }
  bool integer(const char* field, int& out) {
    const Json* v = get(field, true);
    if (!v) return false;
    // The upper bound keeps the cast to int below lossless.
    if (!v->isInteger() || v->asInteger() < 0 || v->asInteger() > 1'000'000)
      return fail(field, "expected an integer 0 or more");
    out = int(v->asInteger());
    return true;
  }
  bool number(const char* field, float& out) {
    const Json* v = get(field, true);
    if (!v) return false;
    if (!v->isNumber() || !std::isfinite(v->asNumber())) return fail(field, "expected a number");
    out = float(v->asNumber());
    return true;
  }
  bool color(const char* field, Color& out) {
    const Json* v = get(field, true);
    if (!v) return false;
    const Json::Array& c = v->items();
    if (c.size() != 3 && c.size() != 4) return fail(field, "expected [r, g, b] or [r, g, b, a]");
    // Alpha starts at 1, so [1, 0.5, 0] becomes an opaque {1, 0.5, 0, 1}.
    float ch[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < c.size(); ++i) {
      if (!c[i].isNumber() || !std::isfinite(c[i].asNumber()) || c[i].asNumber() < 0 ||
          c[i].asNumber() > 1)
        return fail(field, "expected channels from 0 to 1");
      ch[i] = float(c[i].asNumber());
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  /// Every key of the event must have been read by its kind.
  bool noOthers() {
    // Catches misspelled keys and fields of another kind, such as "index" on a click. It must run
    // after the kind's fields are read, or valid keys would be refused.
    for (auto& [k, _] : j_.members())
      if (std::find(used_.begin(), used_.end(), k) == used_.end())
        return fail(k, "not a field of this event");
    return true;
  }

 private:
  const Json& j_;
  std::string where_;
  std::vector<std::string> used_;
};

// A timeline this build cannot replay is refused rather than half played.
const char* missingLibrary(TimedEvent::Kind kind) {
  using K = TimedEvent::Kind;
  // In a build without the library, the return inside the #ifndef comes before the break and names
  // what is missing. Otherwise the kind breaks out to the null result, meaning it can be replayed.
  // Focus and pause need neither library.
  switch (kind) {
    case K::KeyDown:
    case K::KeyUp:
    case K::Pointer:
    case K::Touch:
#ifndef MOTORUA_HAS_INPUT
      return "input";
#endif
      break;
    case K::Press:
    case K::Release:
    case K::Click:
    case K::Type:
    case K::Choose:
    case K::PickColor:
    case K::Slide:
#ifndef MOTORUA_HAS_UI
      return "UI";
#endif
      break;
    case K::Focus:
    case K::Pause:
      break;
  }
  return nullptr;
}

// Reads time and type first, since the type decides which other fields are required. On false the
// reason is in `r.error` and `e` may be half filled, so the caller must discard it.
bool readEvent(EventReader& r, const Json& j, TimedEvent& e) {
  if (!j.isObject()) return r.fail("event", "expected a JSON object");
  const Json* t = r.get("time", true);
  if (!t) return false;
  if (!t->isNumber() || !std::isfinite(t->asNumber()) || t->asNumber() < 0)
    return r.fail("time", "expected game seconds, 0 or more");
  e.time = t->asNumber();
  std::string type;
  if (!r.text("type", type)) return false;
  auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                           [&](const KindName& k) { return type == k.name; });
  if (kind == std::end(kKinds))
    return r.fail("type", "'" + type +
                              "' is not keyDown, keyUp, press, release, click, type, choose, "
                              "pickColor, slide, pointer, touch, focus or pause");
  e.kind = kind->kind;
  // Checked before the kind's own fields, so the message names the missing library rather than
  // some field.
  if (const char* lib = missingLibrary(e.kind))
    return r.fail("type",
                  type + " events need the " + lib + " library, which this build leaves out");
  using K = TimedEvent::Kind;
  switch (e.kind) {
    case K::KeyDown:
    case K::KeyUp:
      if (!r.text("key", e.key)) return false;
#ifdef MOTORUA_HAS_INPUT
      if (!keyFromName(e.key)) return r.fail("key", "'" + e.key + "' is not a key name");
#endif
      break;
    case K::Press:
    case K::Release:
    case K::Click:
      if (!r.text("path", e.path)) return false;
      break;
    case K::Type:
      // The typed text shares `key` with the key events. The || stops at the first bad field.
      if (!r.text("path", e.path) || !r.text("text", e.key)) return false;
      break;
    case K::Choose:
      if (!r.text("path", e.path) || !r.integer("index", e.index)) return false;
      break;
    case K::PickColor:
      if (!r.text("path", e.path) || !r.color("color", e.color)) return false;
      break;
    case K::Slide:
      if (!r.text("path", e.path) || !r.number("value", e.amount)) return false;
      break;
    case K::Pointer: {
      if (!r.point("position", e.position)) return false;
      // Presence alone sets `hasDown`, so "down": false is a release, while leaving it out makes a
      // plain move.
      if (r.get("down", false)) {
        e.hasDown = true;
        if (!r.boolean("down", e.down, true)) return false;
      }
      if (r.get("button", false)) {
        std::string button;
        if (!r.text("button", button)) return false;
        auto b = std::find_if(std::begin(kButtons), std::end(kButtons),
                              [&](const ButtonName& n) { return button == n.name; });
        if (b == std::end(kButtons))
          return r.fail("button", "'" + button + "' is not left, right or middle");
        // A button means nothing on a plain move, so it is refused unless "down" came with it.
        if (!e.hasDown) return r.fail("button", "needs \"down\": true or false");
        e.button = b->button;
      }
      break;
    }
    case K::Touch: {
      if (!r.integer("id", e.touchId) || !r.point("position", e.position)) return false;
      std::string phase;
      if (!r.text("phase", phase)) return false;
      auto p = std::find_if(std::begin(kPhases), std::end(kPhases),
                            [&](const PhaseName& n) { return phase == n.name; });
      if (p == std::end(kPhases))
        return r.fail("phase", "'" + phase + "' is not began, moved, ended or canceled");
      e.phase = p->phase;
      break;
    }
    case K::Focus:
    case K::Pause:
      if (!r.boolean("value", e.value, true)) return false;
      break;
  }
  return r.noOthers();
}

}  // namespace

// A kind absent from the table gives "?" rather than null, so the result can always be printed.
const char* toString(TimedEvent::Kind kind) {
  for (auto& k : kKinds)
    if (k.kind == kind) return k.name;
  return "?";
}

Result<std::vector<TimedEvent>> parseTimeline(std::string_view text, std::string_view file) {
  std::string f(file);
  auto j = Json::parse(text);
  if (!j) return Error{f + ": " + j.error()};
  if (!j->isObject()) return Error{f + ": expected {\"events\": [...]}"};
  // Refuses stray top-level keys, so a misspelling is reported instead of ignored.
  for (auto& [k, _] : j->members())
    if (k != "events") return Error{f + ": " + k + ": not an entry of an input timeline"};
  const Json* events = j->find("events");
  if (!events || !events->isArray()) return Error{f + ": expected {\"events\": [...]}"};
  std::vector<TimedEvent> out;
  for (size_t i = 0; i < events->items().size(); ++i) {
    const Json& event = events->items()[i];
    // The index is the position in the file, counted from 0, since sorting happens only after all
    // events are read.
    EventReader r(event, f + ": event " + std::to_string(i));
    TimedEvent e;
    if (!readEvent(r, event, e)) return Error{r.error};
    out.push_back(std::move(e));
  }
  // Playback in the window walks this list with one forward index and stops at the first event not
  // yet due, so an unsorted entry would hold back those behind it. Stability matters for a keyDown
  // and keyUp both at 1.0: they stay in file order.
  std::stable_sort(out.begin(), out.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.time < b.time; });
  return out;
}

Result<std::vector<TimedEvent>> readTimeline(const std::string& path) {
  std::error_code ec;
  // Refuses directories as well as absent paths before a stream is opened.
  if (!std::filesystem::is_regular_file(path, ec)) return Error{path + ": no such file"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path + ": cannot read the file"};
  std::stringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return Error{path + ": cannot read the file"};
  return parseTimeline(buf.str(), path);
}

}  // namespace motorua::app
