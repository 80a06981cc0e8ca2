// The preference store's loader: whatever a file holds, what loads from it survives a save and a
// reload unchanged (the second save writes the first one's bytes again), and nothing crashes.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Prefs.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string& folder() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() /
                     ("motorua-fuzz-prefs-" + std::to_string(::getpid())))
                        .string();
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const std::string path = folder() + "/prefs.json";
  for (auto& e : fs::directory_iterator(folder())) fs::remove(e.path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));

  motorua::PrefStore first(path);
  (void)first.load();
  if (!first.saving()) abort();  // a damaged file is kept aside; saving goes on
  // A key of the harness's own makes the store write what it loaded.
  const char* mark = "\x01fuzz";
  if (first.hasKey(mark)) return 0;
  first.setInt(mark, 1);
  if (!first.flush().ok()) abort();
  const std::string saved = readAll(path);

  motorua::PrefStore second(path);
  if (!second.load().ok()) abort();  // what the store wrote always loads
  second.setInt(mark, 2);
  second.setInt(mark, 1);
  if (!second.flush().ok()) abort();
  if (readAll(path) != saved) abort();  // a value changed on the way
  return 0;
}
