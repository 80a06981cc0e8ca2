// motorua-services: anonymous sign-in, the room lobby and the relay, for hosted rooms.

#include <cstdio>
#include <string>
#include <vector>

#include "server/Options.h"
#include "server/Program.h"

int main(int argc, char** argv) {
  using namespace motorua::server;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = parseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "motorua-services: %s\n%s", error.c_str(), usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  return runProgram(*options);
}
