/*
 * Plays the game without a window for a number of frames and tells what happened. runHeadless
 * drives it in a fixed order: prepare checks the files, builds the world and loads the scene; run
 * feeds timed events into the frames and samples the watches; the report and summary read the
 * results. prepare has to succeed first, because the later steps use the world without checking
 * that it exists. Input, UI and physics take part only when the build has them.
 */
#include "app/Runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/Startup.h"
#include "platform/core/AtomicWrite.h"
#include "platform/core/Content.h"
#include "platform/core/Json.h"
#include "registry/GameTypes.h"
#ifdef MOTORUA_HAS_INPUT
#include "platform/input/Input.h"
#endif
#ifdef MOTORUA_HAS_PHYSICS
#include "platform/physics/Rigidbody.h"
#endif
#ifdef MOTORUA_HAS_UI
#include "platform/ui/Ui.h"
#endif

namespace motorua::app {

namespace {

Json vec(Vec3 v) {
  return Json::Array{v.x, v.y, v.z};
}

// Counts the object itself and everything below it, so a parent with two childless children gives
// 3.
size_t countObjects(const GameObject& go) {
  size_t n = 1;
  for (auto* t : go.transform().children()) n += countObjects(t->gameObject());
  return n;
}

}  // namespace

// One --watch with the samples gathered so far. It looks its object up again each time, since the
// object may appear, vanish or be replaced during the run.
struct HeadlessRunner::Watch {
  WatchTarget target;
  Json samples = Json::Array{};
  // Velocity from the position change per frame, for transform watches.
  Ref<GameObject> last;
  // Belongs to the object in last and means nothing for another one.
  Vec3 lastPosition;
  Vec3 velocity;

  // Returns null when nothing matches. An index above 0 picks from the list of all tagged objects,
  // so index 1 needs at least two of them.
  GameObject* find(World& w) const {
    if (target.by == WatchTarget::By::Path) return w.find(target.key);
    if (target.index == 0) return w.findWithTag(target.key);
    auto all = w.findAllWithTag(target.key);
    return static_cast<size_t>(target.index) < all.size() ? all[static_cast<size_t>(target.index)]
                                                          : nullptr;
  }
  // Follows the same choice as find. Index 1 reads "fewer than 2 active objects with tag ...".
  std::string missingObject() const {
    if (target.by == WatchTarget::By::Path) return "no active object at '" + target.key + "'";
    return target.index == 0 ? "no active object with tag '" + target.key + "'"
                             : "fewer than " + std::to_string(target.index + 1) +
                                   " active objects with tag '" + target.key + "'";
  }
};

// Only stores its arguments. Everything that can fail waits for prepare, which can return an
// error.
HeadlessRunner::HeadlessRunner(CommandLine cl, std::string contentRoot,
                               std::function<void(TypeRegistry&)> extraTypes)
    : cl_(std::move(cl)),
      contentRoot_(std::move(contentRoot)),
      extraTypes_(std::move(extraTypes)) {}

// Defined here because Watch is complete only in this file, and destroying the owned watches needs
// the complete type.
HeadlessRunner::~HeadlessRunner() = default;

// Everything that can be refused about the files is checked before the world is built, so a bad
// path costs no loading time.
Result<void> HeadlessRunner::prepare() {
  if (!cl_.inputPath.empty()) {
    auto t = readTimeline(cl_.inputPath);
    if (!t) return Error{"--input: " + t.error()};
    events_ = std::move(t.value());
  }
  // The report is written only after the last frame; checking the path now keeps a long run from
  // ending without its result.
  if (!cl_.reportPath.empty())
    if (auto r = checkWritableFile("--report", cl_.reportPath); !r) return r;
  // Headless runs keep preferences in memory unless told otherwise: tests must never touch
  // the player's own file.
  std::string prefsPath = cl_.prefsPath.value_or("");
  if (!prefsPath.empty())
    if (auto r = checkPrefsFile(prefsPath); !r) return r;

  WorldOptions o;
  o.contentRoot = contentRoot_;
  o.prefsPath = prefsPath;
  o.frameDelta = cl_.dt;
  world_ = std::make_unique<World>(o);
  // The types are registered before the scene is loaded, because its components are created from
  // them. The caller's extra types come after the game's own.
  registerGameTypes(world_->types());
  if (extraTypes_) extraTypes_(world_->types());

  if (auto r = loadStartScene(*world_, cl_); !r) return r;

  // The watches are made after the scene is loaded, so an object already there has a starting
  // position. Its very first frame then yields a velocity instead of zero.
  for (auto& target : cl_.watches) {
    auto w = std::make_unique<Watch>();
    w->target = target;
    if (GameObject* go = w->find(*world_)) {
      w->last = go;
      w->lastPosition = go->transform().position();
    }
    watches_.push_back(std::move(w));
  }
  return {};
}

// Passes one timeline event to the part of the world it concerns. Returns false when the UI
// refused it or this build has no handler for its kind, so the caller can count the events that
// took effect.
bool applyTimedEvent(World& world, const TimedEvent& e) {
  using K = TimedEvent::Kind;
  switch (e.kind) {
    case K::Focus:
      world.app().postFocus(e.value);
      break;
    case K::Pause:
      world.app().postPause(e.value);
      break;
#ifdef MOTORUA_HAS_INPUT
    case K::KeyDown:
      // The result is dereferenced at once: an event must carry a known key name by the time it
      // gets here.
      world.systemOrAdd<Input>().keyDown(*keyFromName(e.key));
      break;
    case K::KeyUp:
      world.systemOrAdd<Input>().keyUp(*keyFromName(e.key));
      break;
    case K::Pointer: {
      Input& in = world.systemOrAdd<Input>();
      auto button = static_cast<MouseButton>(e.button);
      // Without a button state the event is a plain move; otherwise down tells a press from a
      // release.
      if (!e.hasDown)
        in.pointerMove(e.position);
      else if (e.down)
        in.pointerDown(button, e.position);
      else
        in.pointerUp(button, e.position);
      break;
    }
    case K::Touch: {
      Input& in = world.systemOrAdd<Input>();
      using P = TimedEvent::TouchPhase;
      switch (e.phase) {
        case P::Began:
          in.touchBegin(e.touchId, e.position);
          break;
        case P::Moved:
          in.touchMove(e.touchId, e.position);
          break;
        case P::Ended:
          in.touchEnd(e.touchId, e.position);
          break;
        case P::Canceled:
          // A cancelled touch has no position to report, only its id.
          in.touchCancel(e.touchId);
          break;
      }
      break;
    }
#endif
#ifdef MOTORUA_HAS_UI
    case K::Press:
    case K::Release:
    case K::Click:
    case K::Type:
    case K::Choose:
    case K::PickColor:
    case K::Slide: {
      Ui& ui = world.systemOrAdd<Ui>();
      // Click is the last arm of the chain. A kind added to the case labels above needs its own
      // arm, or it would be carried out as a click.
      auto r = e.kind == K::Press       ? ui.press(e.path)
               : e.kind == K::Release   ? ui.release(e.path)
               : e.kind == K::Type      ? ui.type(e.path, e.key)
               : e.kind == K::Choose    ? ui.choose(e.path, e.index)
               : e.kind == K::PickColor ? ui.pickColor(e.path, e.color)
               : e.kind == K::Slide     ? ui.slide(e.path, e.amount)
                                        : ui.click(e.path);
      if (!r) {
        // The object may be missing at that moment: the run goes on, the log says why.
        char at[32];
        std::snprintf(at, sizeof at, "%.3f", e.time);
        world.log().error(std::string("input: ") + toString(e.kind) + " '" + e.path + "' at " + at +
                          " s: " + r.error());
        return false;
      }
      break;
    }
#endif
    default:
      // Refused when the timeline was read: this build lacks the library.
      return false;
  }
  return true;
}

// Counts only events that took effect, so the number in the report can be lower than the number in
// the timeline.
void HeadlessRunner::apply(const TimedEvent& e) {
  if (applyTimedEvent(*world_, e)) ++eventsApplied_;
}

// Runs after every frame, sampled or not, so a velocity covers one frame's movement and not the
// whole stretch since the last sample.
void HeadlessRunner::track() {
  // A rigid body reports its own velocity; anything else moves by its position change over
  // the frame.
  double dt = world_->deltaTime();
  for (auto& w : watches_) {
    // A field watch has no use for a velocity.
    if (!w->target.component.empty()) continue;
    GameObject* go = w->find(*world_);
    if (!go) {
      // Forgetting the object here means that when it comes back its velocity starts at zero, not
      // at the jump from its old place.
      w->last.reset();
      continue;
    }
    Vec3 p = go->transform().position();
    // Needs the same object as last frame and a step above zero: 0.5 units in 0.02 s give 25 per
    // second. A tag that now finds another object, or stopped time, gives zero.
    w->velocity = (w->last.get() == go && dt > 0) ? (p - w->lastPosition) / float(dt) : Vec3{};
#ifdef MOTORUA_HAS_PHYSICS
    if (auto* body = go->getComponent<Rigidbody>(); body && body->isActiveAndEnabled())
      w->velocity = body->velocity();
#endif
    // Updated only after the velocity is worked out, which still needed the old position.
    w->last = go;
    w->lastPosition = p;
  }
}

// Adds one entry to every watch, with either a "value" or a "missing" text. All watches therefore
// have the same number of samples, one for each sampled frame.
void HeadlessRunner::sample() {
  for (auto& w : watches_) {
    Json s = Json::Object{{"frame", world_->frameCount()}, {"time", world_->time()}};
    // With no such object the value is an empty list, not "missing".
    if (w->target.by == WatchTarget::By::EveryTagged) {
      Json all = Json::Array{};
      for (GameObject* t : world_->findAllWithTag(w->target.key))
        all.push(Json::Object{{"path", t->path()},
                              {"position", vec(t->transform().position())},
                              {"rotation", vec(t->transform().eulerAngles())}});
      s.set("value", std::move(all));
      w->samples.push(std::move(s));
      continue;
    }
    GameObject* go = w->find(*world_);
    if (!go) {
      s.set("missing", w->missingObject());
    } else if (w->target.component.empty()) {
      s.set("value", Json::Object{{"position", vec(go->transform().position())},
                                  {"rotation", vec(go->transform().eulerAngles())},
                                  {"velocity", vec(w->velocity)}});
    } else {
      const Component* found = nullptr;
      // The first live component with the registered type name is taken; a destroyed one may still
      // be in the list and is passed over.
      for (auto& c : go->components())
        if (!c->isDestroyed() && world_->types().nameOf(*c) == w->target.component) {
          found = c.get();
          break;
        }
      if (!found) {
        s.set("missing", "no " + w->target.component + " on '" + go->path() + "'");
      } else if (auto v = world_->content().readField(*found, w->target.field); !v) {
        s.set("missing", w->target.component + ": " + v.error());
      } else if (auto value = Json::parse(v.value()); !value) {
        s.set("missing", w->target.component + ": " + value.error());
      } else {
        // The field arrives as JSON text. Parsing it puts a real number or object into the report
        // instead of a quoted string.
        s.set("value", std::move(value.value()));
      }
    }
    w->samples.push(std::move(s));
  }
}

// Ends after the given number of frames, or earlier once the game asks to quit. That request is
// looked at before each frame, so the frame that made it still gets tracked and sampled.
void HeadlessRunner::run() {
  int frames = cl_.frames.value_or(CommandLine::kDefaultFrames);
  // Paced frames are timed from this one point and not from the frame before, so small delays do
  // not add up. With a step of 0.02 s, frame 50 starts no earlier than 1 s.
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames && !world_->app().quitRequested(); ++f) {
    // Paced, a frame starts no earlier than its time on the wall clock: peers in other
    // programs then see the game's own rates (the tick, time limits, transform sync).
    if (cl_.realtime)
      std::this_thread::sleep_until(start + std::chrono::duration<double>(f * cl_.dt));
    // Events are due in the frame whose game time first reaches them.
    double next = world_->time() + std::min(cl_.dt, World::kMaxFrameDelta) * world_->timeScale();
    // With the game at 1.00 s and a step of 0.02 s, an event at 1.01 is applied before this frame.
    // The small margin absorbs rounding in the summed time. The loop stops at the first event not
    // yet due, so the list has to be in time order.
    while (nextEvent_ < events_.size() && events_[nextEvent_].time <= next + 1e-9)
      apply(events_[nextEvent_++]);
    world_->frame(cl_.dt);
    ++framesRun_;
    track();
    // With --every 10 a sample is taken when the world's frame count is a multiple of 10. The
    // value must be at least 1, which the command line parser ensures.
    if (world_->frameCount() % std::uint64_t(cl_.every) == 0) sample();
  }
}

// Builds the text without writing it. "logDropped" tells a reader whether the log entries above it
// are the complete log.
std::string HeadlessRunner::report() const {
  Json log = Json::Array{};
  for (auto& e : world_->log().entries())
    log.push(Json::Object{{"level", toString(e.level)}, {"text", e.text}});
  Json watches = Json::Array{};
  for (auto& w : watches_)
    watches.push(Json::Object{{"target", w->target.text}, {"samples", w->samples}});
  Json r = Json::Object{
      {"frames", framesRun_},
      {"time", world_->time()},
      {"scene", Json::Object{{"name", world_->sceneName()}, {"index", world_->sceneIndex()}}},
      {"events", eventsApplied_},
      {"log", std::move(log)},
      {"logDropped", world_->log().dropped()},
      {"watches", std::move(watches)}};
  // Log texts and fields written by code may hold invalid UTF-8; dump replaces it.
  return r.dump(2) + "\n";
}

// Needs a report path; runHeadless calls it only when one was given.
Result<void> HeadlessRunner::writeReport() const {
  // A reader (a test, a tuning script) finds the previous report or none, never a cut one.
  if (auto r = writeFileAtomically(cl_.reportPath, report()); !r)
    return Error{"--report: " + r.error()};
  return {};
}

std::string HeadlessRunner::summary() const {
  size_t warnings = 0, errors = 0;
  for (auto& e : world_->log().entries()) {
    // The comparison adds 1 or 0.
    warnings += e.level == LogLevel::Warning;
    errors += e.level == LogLevel::Error;
  }
  size_t objects = 0;
  // Only the roots are listed, and countObjects takes in everything below each of them.
  for (auto* r : world_->roots()) objects += countObjects(*r);
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", world_->time());
  std::string s = "motorua --headless: " + std::to_string(framesRun_) + " frames, game time " +
                  time + " s, scene '" + world_->sceneName() + "' (build index " +
                  std::to_string(world_->sceneIndex()) + ", " + std::to_string(objects) +
                  " objects), " + std::to_string(eventsApplied_) + " input events, " +
                  std::to_string(world_->log().entries().size()) + " log lines (" +
                  std::to_string(warnings) + " warnings, " + std::to_string(errors) + " errors)";
  if (!cl_.reportPath.empty()) s += ", report in " + cl_.reportPath;
  s += "\n";
  // Each distinct error once, with how often it came: one fault repeated every frame must not
  // bury the others.
  std::vector<std::pair<std::string_view, size_t>> distinct;
  // Maps an error text to its place in distinct, which keeps the order of first appearance. Both
  // hold views into the log's own entries, so nothing may be logged until the summary is built.
  std::unordered_map<std::string_view, size_t> slot;
  for (auto& e : world_->log().entries()) {
    if (e.level != LogLevel::Error) continue;
    // For the errors A, B, A the list ends as A twice and B once: the second A finds slot 0 and
    // raises its count.
    auto [it, added] = slot.try_emplace(e.text, distinct.size());
    if (added)
      distinct.emplace_back(e.text, 1);
    else
      ++distinct[it->second].second;
  }
  // Beyond this many distinct errors only their number is given: 23 of them print 20 lines and
  // "and 3 other errors".
  constexpr size_t kListed = 20;
  for (size_t i = 0; i < distinct.size() && i < kListed; ++i) {
    s += "  error: " + std::string(distinct[i].first);
    if (distinct[i].second > 1) s += " (" + std::to_string(distinct[i].second) + " times)";
    s += "\n";
  }
  if (distinct.size() > kListed)
    s += "  and " + std::to_string(distinct.size() - kListed) + " other errors\n";
  return s;
}

// Returns 2 when the run could not be prepared or its report not written, otherwise 0. Errors
// logged by the game do not change the exit code; they appear in the summary.
int runHeadless(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  HeadlessRunner runner(cl);
  if (auto r = runner.prepare(); !r) {
    err << "motorua: " << r.error() << "\n";
    return 2;
  }
  runner.run();
  // The report is written before the summary is printed, since the summary names the report file
  // as done.
  if (!cl.reportPath.empty())
    if (auto r = runner.writeReport(); !r) {
      err << "motorua: " << r.error() << "\n";
      return 2;
    }
  out << runner.summary();
  return 0;
}

}  // namespace motorua::app
