#pragma once
// The headless runner: loads a scene into a World on the virtual clock, feeds it an input
// timeline at game times, samples watched objects and fields, and reports what happened.
//
// The report: {"frames", "time", "scene": {"name", "index"}, "events" (applied),
// "log": [{"level", "text"}], "logDropped" (oldest lines let go in long runs), "watches":
// [{"target", "samples": [{"frame", "time", "value"}]}]}. A sample taken every K frames (frames K,
// 2K, ...) holds the field's JSON value, or for an object {"position", "rotation" (Euler degrees),
// "velocity"}; when the object, component or field is absent at that moment it holds "missing" with
// the reason instead.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Timeline.h"
#include "platform/core/Result.h"
#include "platform/core/World.h"

namespace motorua::app {

/// Feeds one timeline event to `world` (input, UI, application services); false when it could
/// not be applied (the UI object is missing: the log says so).
bool applyTimedEvent(World& world, const TimedEvent& e);

class HeadlessRunner {
 public:
  /// `extraTypes` registers component types beyond the platform's (tests use it).
  HeadlessRunner(CommandLine cl, std::string contentRoot = MOTORUA_CONTENT_DIR,
                 std::function<void(TypeRegistry&)> extraTypes = {});
  ~HeadlessRunner();

  /// Reads the input file, checks the preference file and the scene, builds the World and
  /// loads the scene. A refused argument or file is a one-line error.
  Result<void> prepare();
  /// Runs the frames (fewer when the game quits).
  void run();

  World& world() { return *world_; }
  int framesRun() const { return framesRun_; }
  int eventsApplied() const { return eventsApplied_; }
  /// The report as JSON text.
  std::string report() const;
  Result<void> writeReport() const;
  /// One line for stdout, followed by the error lines of the log.
  std::string summary() const;

 private:
  struct Watch;
  void apply(const TimedEvent& e);
  void track();
  void sample();

  CommandLine cl_;
  std::string contentRoot_;
  std::function<void(TypeRegistry&)> extraTypes_;
  std::vector<TimedEvent> events_;
  size_t nextEvent_ = 0;
  std::unique_ptr<World> world_;
  std::vector<std::unique_ptr<Watch>> watches_;
  int framesRun_ = 0;
  int eventsApplied_ = 0;
};

/// The whole headless command: prepare, run, report, summary. Returns the exit code
/// (0 done, 2 a refused argument or file).
int runHeadless(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace motorua::app
