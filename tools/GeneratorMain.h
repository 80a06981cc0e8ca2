/*
 * Turns the command line into one run of a generator callback, which maps the parameter text to
 * relative paths and file bodies. Returns 2 for bad usage or an unreadable parameter file, 1 when
 * the generator reports an error, and 0 after the write loop.
 */
#pragma once
// The command line every content generator shares: NAME [--params FILE] [--out DIR] reads the
// parameter file, generates, and writes each file below the content root.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "platform/core/Result.h"

namespace motorua::tools {

using Generate = std::function<Result<std::map<std::string, std::string>>(const std::string&)>;

inline int generatorMain(int argc, char** argv, const std::string& name, std::string params,
                         const Generate& generate) {
  namespace fs = std::filesystem;
  std::string out = MOTORUA_CONTENT_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option in last place has no value, so it falls through to the usage message; a repeated
    // option keeps its last value.
    if ((a == "--params" || a == "--out") && i + 1 < argc) {
      (a == "--params" ? params : out) = argv[++i];
    } else {
      std::cerr << "usage: " << name << " [--params FILE] [--out DIR]\n";
      return 2;
    }
  }
  std::ifstream in(params, std::ios::binary);
  if (!in) {
    std::cerr << name << ": cannot read " << params << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto files = generate(text.str());
  if (!files) {
    std::cerr << name << ": " << params << ": " << files.error() << "\n";
    return 1;
  }
  // Reached only once generation has succeeded, so a failed run leaves the existing content
  // untouched.
  for (auto& [path, body] : files.value()) {
    fs::path p = fs::path(out) / path;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << body;
    std::cout << p.string() << " (" << body.size() << " bytes)\n";
  }
  return 0;
}

}  // namespace motorua::tools
