// The content loader with every game type registered, over a copy of the game's own content:
// the input is a scene and three templates (separated by NUL bytes) that may use each other and
// every real template, material, mesh and sound. Whatever they hold, a build makes everything or
// nothing: a refused one says why and leaves no object behind, and nothing crashes.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "registry/GameTypes.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok) {
  if (!ok) std::abort();
}

const std::string& root() {
  static const std::string dir = [] {
    fs::path d = fs::temp_directory_path() / ("motorua-fuzz-content-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::copy(MOTORUA_CONTENT_DIR, d, fs::copy_options::recursive);
    return d.string();
  }();
  return dir;
}

void write(const std::string& path, std::string_view text) {
  std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

std::size_t countBelow(const motorua::Transform& t) {
  std::size_t n = 1;
  for (const motorua::Transform* c : t.children()) n += countBelow(*c);
  return n;
}

std::size_t objectCount(const motorua::World& world) {
  std::size_t n = 0;
  for (const motorua::GameObject* g : world.roots()) n += countBelow(g->transform());
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* files[] = {"/scenes/fuzz.json", "/templates/fuzz_a.json", "/templates/fuzz_b.json",
                         "/templates/fuzz_c.json"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const char* file : files) {
    std::size_t cut = rest.find('\0');
    write(root() + file, rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
  }

  motorua::WorldOptions o;
  o.contentRoot = root();
  motorua::World world(o);
  motorua::registerGameTypes(world.types());
  motorua::Content& content = world.content();

  std::size_t before = objectCount(world);
  auto scene = content.loadScene("fuzz");
  if (!scene) {
    check(!scene.error().empty());
    check(objectCount(world) == before);
  }
  before = objectCount(world);
  auto made = content.instantiateTemplate("fuzz_a", nullptr);
  if (made) {
    check(made.value() != nullptr);
  } else {
    check(!made.error().empty());
    check(objectCount(world) == before);
  }
  return 0;
}
