#include "app/Windowed.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>

#include "app/Runner.h"
#include "app/Startup.h"
#include "app/Timeline.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "registry/GameTypes.h"
#ifdef MOTORUA_HAS_FRONTEND
#include "platform/app/FrontEnd.h"
#endif

namespace motorua::app {

std::string defaultPrefsPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return std::string(data) + "/motorua/prefs.json";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/motorua/prefs.json";
  return {};
}

int runWindowed(const CommandLine& cl, std::ostream& err) {
#ifndef MOTORUA_HAS_FRONTEND
  (void)cl;
  err << "motorua: the window front end isn't built in this build; run with --headless\n";
  return 3;
#else
  std::string prefs = cl.prefsPath ? *cl.prefsPath : defaultPrefsPath();
  if (!prefs.empty() && !cl.prefsPath) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(prefs).parent_path(), ec);
  }
  if (!prefs.empty())
    if (auto r = checkPrefsFile(prefs); !r) {
      err << "motorua: " << r.error() << "\n";
      return 2;
    }
  WorldOptions o;
  o.prefsPath = prefs;
  World world(o);
  // Headless runs repeat exactly; a played game should not.
  Random::of(world).seed(std::random_device{}());
  registerGameTypes(world.types());
  registerFrontEndTypes(world.types());
  world.app().setExternalOpen(true);
  // The log echoes only once the scene has loaded, so a refused scene stays one line.
  if (auto r = loadStartScene(world, cl); !r) {
    err << "motorua: " << r.error() << "\n";
    return 2;
  }
  // A recorded or pictured window run may replay a timeline on its virtual clock.
  std::vector<TimedEvent> events;
  if (!cl.inputPath.empty()) {
    auto t = readTimeline(cl.inputPath);
    if (!t) {
      err << "motorua: --input: " << t.error() << "\n";
      return 2;
    }
    events = std::move(t.value());
  }
  size_t next = 0;
  world.log().echoFrom(0);
  world.log().setEcho(true);
  FrontEndOptions fo;
  fo.screenshotPath = cl.screenshotPath;
  fo.soundPath = cl.soundPath;
  fo.beforeFrame = [&](World& w) {
    // An event is applied just before the first frame whose game time reaches its time.
    const double upcoming = w.time() + w.options().frameDelta;
    while (next < events.size() && events[next].time <= upcoming + 1e-9)
      applyTimedEvent(w, events[next++]);
  };
  if (cl.frames) fo.frames = *cl.frames;
  return runWindow(world, fo);
#endif
}

}  // namespace motorua::app
