/*
 * Turns the program's arguments into a CommandLine, or into a one-line error at the first argument
 * that does not fit. parseCommandLine walks the arguments once, takes each value together with its
 * flag, and hands the text of a --watch to parseWatch. Flags that depend on the mode are checked
 * only after the walk, so they may come in any order. Paths are stored but no file is opened here.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace motorua::app {

namespace {

// The whole text has to be the number: "12x" stops at the x and is refused, as is a value too
// large for int. After a refusal out may already hold the 12, so callers must check the result
// first.
bool parseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// from_chars also reads "inf" and "nan", which the range checks of a caller could let through, so
// only finite values pass.
bool parseDouble(std::string_view s, double& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Tells a build index from a scene name. An empty text is not a number, and neither is "-1".
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

Error bad(std::string_view flag, std::string_view value, std::string_view want) {
  return Error{std::string(flag) + ": '" + std::string(value) + "' is not " + std::string(want)};
}

}  // namespace

// Cuts the text at the first '#' and reads the left part first. "tag=Moto[1]#Body.a.b" gives key
// "Moto", index 1, component "Body" and field "a.b".
Result<WatchTarget> parseWatch(std::string_view text) {
  WatchTarget w;
  w.text = std::string(text);
  std::string_view target = text, field;
  if (size_t hash = text.find('#'); hash != std::string_view::npos) {
    target = text.substr(0, hash);
    field = text.substr(hash + 1);
  }
  if (target.starts_with("tags=")) {
    w.by = WatchTarget::By::EveryTagged;
    w.key = std::string(target.substr(5));
    // The second test catches a bare '#' at the end, as in "tags=Moto#", where the field is empty
    // but was begun.
    if (!field.empty() || text.find('#') != std::string_view::npos)
      return Error{"--watch: '" + w.text + "' samples places only, no #Component.field"};
  } else if (target.starts_with("tag=")) {
    w.by = WatchTarget::By::Tag;
    w.key = std::string(target.substr(4));
  } else if (target.starts_with("path=")) {
    w.by = WatchTarget::By::Path;
    w.key = std::string(target.substr(5));
  } else {
    return Error{"--watch: '" + w.text + "' must start with tag=, tags= or path="};
  }
  // Only a tag can carry an index; brackets at the end of a path belong to the object's name.
  if (w.by == WatchTarget::By::Tag && w.key.ends_with(']')) {
    size_t open = w.key.rfind('[');
    // For "Moto[1]" the bracket is at 4 and the length is 7, so 7 - 4 - 2 = 1 character is taken.
    // Empty brackets or a missing '[' give an empty text, refused below.
    std::string digits =
        open == std::string::npos ? "" : w.key.substr(open + 1, w.key.size() - open - 2);
    // At most four digits are allowed, which keeps the index within 9999 and std::stoi from
    // throwing.
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return Error{"--watch: '" + w.text + "' must end in [n] with n a whole number"};
    w.index = std::stoi(digits);
    w.key.erase(open);
  }
  // Checked after the index is cut off, so "tag=[2]" is refused as well.
  if (w.key.empty()) return Error{"--watch: '" + w.text + "' names no tag or path"};
  if (text.find('#') != std::string_view::npos) {
    // The first dot ends the component name and later ones stay in the field path. A dot at either
    // end is refused, so the field is not empty when back() is called on it below.
    size_t dot = field.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == field.size())
      return Error{"--watch: '" + w.text + "' must end in #Component.field"};
    w.component = std::string(field.substr(0, dot));
    w.field = std::string(field.substr(dot + 1));
    if (w.field.find("..") != std::string::npos || w.field.back() == '.')
      return Error{"--watch: '" + w.text + "' has an empty field name"};
  }
  return w;
}

// A repeated flag replaces its earlier value, except --watch, which adds another target.
Result<CommandLine> parseCommandLine(std::span<const std::string_view> args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view flag = args[i];
    // A flag that takes a value must be listed here as well as handled below; otherwise it is
    // reported as unknown.
    auto takesValue = [&](std::string_view f) {
      return f == "--scene" || f == "--frames" || f == "--dt" || f == "--prefs" || f == "--input" ||
             f == "--report" || f == "--watch" || f == "--every" || f == "--screenshot" ||
             f == "--sound";
    };
    if (flag == "--headless") {
      cl.headless = true;
      continue;
    }
    if (flag == "--realtime") {
      cl.realtime = true;
      continue;
    }
    if (flag == "--help" || flag == "-h") {
      cl.help = true;
      continue;
    }
    if (!takesValue(flag)) return Error{"unknown argument '" + std::string(flag) + "'"};
    if (i + 1 >= args.size()) return Error{std::string(flag) + " needs a value"};
    std::string_view v = args[++i];
    if (flag == "--scene") {
      if (allDigits(v)) {
        int n = 0;
        // All digits can still be too many for an int, so the result is checked here too.
        if (!parseInt(v, n)) return bad(flag, v, "a build index or a scene name");
        cl.sceneIndex = n;
      } else if (v.empty() || v.starts_with("-")) {
        return bad(flag, v, "a build index or a scene name");
      } else {
        // The index wins over the name wherever both are set, so a later name has to clear it:
        // "--scene 3 --scene Dev" starts Dev.
        cl.sceneIndex.reset();
        cl.sceneName = std::string(v);
      }
    } else if (flag == "--frames") {
      int n = 0;
      if (!parseInt(v, n) || n < 0) return bad(flag, v, "a frame count (0 or more)");
      cl.frames = n;
    } else if (flag == "--dt") {
      double d = 0;
      if (!parseDouble(v, d) || d <= 0 || d > 1)
        return bad(flag, v, "a frame time in seconds (above 0, at most 1)");
      cl.dt = d;
      // The default step is a valid value too, so only this flag tells whether --dt was written.
      cl.dtGiven = true;
    } else if (flag == "--every") {
      int n = 0;
      if (!parseInt(v, n) || n < 1) return bad(flag, v, "a frame count (1 or more)");
      cl.every = n;
    } else if (flag == "--watch") {
      auto w = parseWatch(v);
      if (!w) return Error{w.error()};
      cl.watches.push_back(std::move(w.value()));
    } else if (v.empty()) {
      // The flags that remain all name files. Refusing an empty name here lets an empty path mean
      // "not given" in the checks after the loop.
      return Error{std::string(flag) + " needs a file name"};
    } else if (flag == "--prefs") {
      cl.prefsPath = std::string(v);
    } else if (flag == "--input") {
      cl.inputPath = std::string(v);
    } else if (flag == "--report") {
      cl.reportPath = std::string(v);
    } else if (flag == "--sound") {
      cl.soundPath = std::string(v);
    } else {
      // Only --screenshot is left here. A new value flag needs its own branch above, or its value
      // would land in this path.
      cl.screenshotPath = std::string(v);
    }
  }
  // Help skips the mode checks, but a malformed argument anywhere on the line has already returned
  // its error.
  if (cl.help) return cl;
  if (!cl.headless) {
    // The first entry that applies is the one reported. --input is allowed in the window when
    // --sound or --screenshot is given with it.
    for (auto [given, flag] :
         {std::pair{!cl.inputPath.empty() && cl.soundPath.empty() && cl.screenshotPath.empty(),
                    "--input"},
          std::pair{!cl.reportPath.empty(), "--report"}, std::pair{!cl.watches.empty(), "--watch"},
          std::pair{cl.dtGiven, "--dt"}, std::pair{cl.realtime, "--realtime"}})
      if (given) return Error{std::string(flag) + " needs --headless"};
  } else if (!cl.screenshotPath.empty()) {
    return Error{"--screenshot needs the window (leave out --headless)"};
  } else if (!cl.soundPath.empty()) {
    return Error{"--sound needs the window (leave out --headless)"};
  }
  return cl;
}

std::string usage() {
  return "usage: motorua [--scene N|NAME] [--frames N] [--prefs FILE] [--screenshot FILE]\n"
         "               [--sound FILE [--input FILE]]\n"
         "       motorua --headless [--scene N|NAME] [--frames N] [--dt S] [--prefs FILE]\n"
         "               [--input FILE] [--report FILE] [--watch TARGET]... [--every K]\n"
         "               [--realtime]\n"
         "TARGET: tag=Tag or path=Parent/Child, optionally followed by #Component.field;\n"
         "        or tags=Tag: where every object with the tag is\n";
}

}  // namespace motorua::app
