// motorua: the game in a window, or --headless for tests and content tuning.

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "app/Windowed.h"

// Help is answered before a mode is chosen, so it wins over --headless. A refused command line
// exits with 2.
int main(int argc, char** argv) {
  using namespace motorua::app;
  // Skips the program name. The views point into argv, which outlives them.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto cl = parseCommandLine(args);
  if (!cl) {
    std::cerr << "motorua: " << cl.error() << " (--help lists the arguments)\n";
    return 2;
  }
  if (cl->help) {
    std::cout << usage();
    return 0;
  }
  // Exceptions from either mode end here as exit code 1.
  try {
    return cl->headless ? runHeadless(*cl, std::cout, std::cerr) : runWindowed(*cl, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "motorua: stopped by an unexpected error: " << e.what() << "\n";
    return 1;
  }
}
