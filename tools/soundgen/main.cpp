// Writes the game's sound clips under content/ from sounds.json (see README.md).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <vector>

#include "platform/audio/AudioClip.h"
#include "tools/soundgen/SoundGen.h"

// Both arguments are optional: the recipes file first, then the content root. The first failure
// returns 1; clips already written stay on disk.
int main(int argc, char** argv) {
  const std::string recipes = argc > 1 ? argv[1] : MOTORUA_SOUND_RECIPES;
  const std::filesystem::path content = argc > 2 ? argv[2] : MOTORUA_CONTENT_DIR;
  std::ifstream in(recipes, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "motorua_soundgen: cannot read %s\n", recipes.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  // All clips are made in memory before any is written, so a bad recipe leaves the content folder
  // untouched.
  auto clips = motorua::soundgen::generate(text.str());
  if (!clips) {
    std::fprintf(stderr, "motorua_soundgen: %s\n", clips.error().c_str());
    return 1;
  }
  for (auto& [path, clip] : clips.value()) {
    const auto file = content / path;
    // Folders that already exist are not an error here.
    std::filesystem::create_directories(file.parent_path());
    std::vector<float> samples;
    // Undoes the scaling by 32767 in generate(), so that full level is 1.0 again.
    for (auto v : clip.samples) samples.push_back(v / 32767.0f);
    if (auto r = motorua::saveWav(file.string(), clip.sampleRate, 1, samples); !r) {
      std::fprintf(stderr, "motorua_soundgen: %s\n", r.error().c_str());
      return 1;
    }
    std::printf("%s\n", file.string().c_str());
  }
  return 0;
}
