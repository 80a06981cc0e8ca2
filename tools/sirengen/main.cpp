// motorua_sirengen [--params FILE] [--out DIR]: writes the siren sounds below a content root
// (by default the repository's own content/, from tools/sirengen/sirens.json).

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/sirengen/SirenGen.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string params = MOTORUA_SIREN_PARAMS, out = MOTORUA_CONTENT_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--params" || a == "--out") && i + 1 < argc) {
      (a == "--params" ? params : out) = argv[++i];
    } else {
      std::cerr << "usage: motorua_sirengen [--params FILE] [--out DIR]\n";
      return 2;
    }
  }
  std::ifstream in(params, std::ios::binary);
  if (!in) {
    std::cerr << "motorua_sirengen: cannot read " << params << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto files = motorua::sirengen::generate(text.str());
  if (!files) {
    std::cerr << "motorua_sirengen: " << params << ": " << files.error() << "\n";
    return 1;
  }
  for (auto& [path, body] : files.value()) {
    fs::path p = fs::path(out) / path;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << body;
    std::cout << p.string() << " (" << body.size() << " bytes)\n";
  }
  return 0;
}
