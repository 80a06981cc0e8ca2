#pragma once
// The motorua-services program: binds its addresses, prints them, answers until SIGTERM.

#include "server/Options.h"

namespace motorua::server {

/// Runs until SIGTERM or SIGINT; returns the exit status. Errors go to standard error.
int runProgram(const Options& options);

}  // namespace motorua::server
