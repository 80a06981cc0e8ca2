#pragma once
// The windowed game: the World on the real clock, drawn by the window front end.

#include <iosfwd>
#include <string>

#include "app/CommandLine.h"

namespace motorua::app {

/// The player's preference file: $XDG_DATA_HOME/motorua/prefs.json, else
/// ~/.local/share/motorua/prefs.json; empty when neither variable is set.
std::string defaultPrefsPath();

/// Returns the exit code: 0 closed normally, 2 a refused argument or file, 3 no front end built.
int runWindowed(const CommandLine& cl, std::ostream& err);

}  // namespace motorua::app
