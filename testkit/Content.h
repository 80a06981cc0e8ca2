#pragma once
// Content made for a test: a temporary content root that a test writes on the fly, empty or
// mirroring the game's own content, with single files added or replaced.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/World.h"

namespace motorua::test {

/// A temporary content root with scenes/ and templates/, removed with the object.
class ContentDir {
 public:
  ContentDir() {
    root = std::filesystem::temp_directory_path() /
           ("motorua-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    // A folder by this name is left over from an earlier process with the same id that did not
    // get to remove it (killed, crashed): nobody alive owns it.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
  }
  ~ContentDir() { std::filesystem::remove_all(root); }
  ContentDir(const ContentDir&) = delete;
  ContentDir& operator=(const ContentDir&) = delete;

  /// The game's content (or another root) mirrored: real folders, files linked one by one, so a
  /// write below replaces the link and never reaches the original.
  static void mirror(const ContentDir& into,
                     const std::filesystem::path& from = MOTORUA_CONTENT_DIR) {
    namespace fs = std::filesystem;
    for (auto& e : fs::recursive_directory_iterator(from)) {
      fs::path to = into.root / fs::relative(e.path(), from);
      if (e.is_directory())
        fs::create_directories(to);
      else
        fs::create_symlink(e.path(), to);
    }
  }

  /// Writes `text` to `rel` (for example "templates/Bike.json"), replacing what was there.
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::path to = root / rel;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::remove(to);  // a mirrored file is a link to the original: drop the link
    std::ofstream(to) << text;
  }
  std::string path() const { return root.string(); }
  std::filesystem::path root;

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
};

/// A file's whole text; empty when it cannot be read.
inline std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline WorldOptions optionsFor(const ContentDir& dir) {
  WorldOptions o;
  o.contentRoot = dir.path();
  return o;
}

}  // namespace motorua::test
