/*
 * Draws two-colour pictures from JSON parameters and returns them as PNG bytes in memory, writing
 * nothing to disk. For each texture generate() checks the size, colours and shapes, then asks
 * pattern() for a blend value at each pixel's centre and mixes the two colours by it. The finished
 * pixels go to the PNG encoder, which hands its bytes to appendBytes. Any bad entry ends the whole
 * run with an error, so the caller gets every file or none.
 */
#include "tools/texgen/TexGen.h"

#include <stb/stb_image_write.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace motorua::texgen {

namespace {

using json = nlohmann::json;

struct Rgb {
  float r, g, b;
};

// Accepts exactly three numbers from 0 to 1. `out` is written only after all three pass, so a
// refused colour leaves it unchanged.
bool readRgb(const json& j, Rgb& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (auto& v : j)
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  return true;
}

struct Rect {
  float x0, y0, x1, y1;  // 0 ... 1 across and down
};

/// 0 picks the first colour, 1 the second; in between they blend. `rects` are the shapes of
/// the "rects" pattern (a part's outline on its garage button).
float pattern(const std::string& kind, float u, float v, float cells,
              const std::vector<Rect>& rects) {
  if (kind == "rects") {
    // The left and top edges belong to a shape, the right and bottom ones do not, so shapes that
    // share an edge meet without a gap or an overlap. One hit is enough.
    for (const Rect& r : rects)
      if (u >= r.x0 && u < r.x1 && v >= r.y0 && v < r.y1) return 1;
    return 0;
  }
  constexpr float kPi = 3.14159265f;
  if (kind == "checker")
    return float((int(std::floor(u * cells)) + int(std::floor(v * cells))) % 2);
  // u + v is constant along a diagonal, so the stripes slant. With 4 cells, u = 0.3 and v = 0.6
  // give 3.6, cut to 3, which is odd: the second colour.
  if (kind == "stripes") return std::fmod(std::floor((u + v) * cells), 2.0f);
  if (kind == "flames") {
    // Tongues rising from the bottom, their height waving across.
    float h = 0.35f + 0.25f * std::sin(u * cells * 2 * kPi) + 0.1f * std::sin(u * cells * 5 * kPi);
    // v counts down from the top, so 1 - v is the height above the bottom. h stays between 0 and
    // 0.7, which leaves the top in the first colour.
    return 1 - v < h ? 1.0f : 0.0f;
  }
  if (kind == "dots") {
    // The position inside the cell is measured from its centre, -0.5 to 0.5 each way; 0.09 is 0.3
    // squared, so a dot's radius is 0.3 of a cell.
    float cu = u * cells - std::floor(u * cells) - 0.5f,
          cv = v * cells - std::floor(v * cells) - 0.5f;
    return cu * cu + cv * cv < 0.09f ? 1.0f : 0.0f;
  }
  // No pattern gives a negative value, so -1 tells generate() that the name is unknown.
  return -1;
}

// The encoder passes back the pointer given as context, here the PNG string. Appending works
// however many pieces the data comes in.
void appendBytes(void* ctx, void* data, int size) {
  auto* out = static_cast<std::string*>(ctx);
  out->append(static_cast<const char*>(data), std::size_t(size));
}

// Rounds to the nearest step, so 0.5 becomes 128, and clamps first so that nothing wraps around in
// 8 bits.
std::uint8_t byte(float c) {
  return std::uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
}

}  // namespace

Result<std::map<std::string, std::string>> generate(const std::string& params) {
  json p = json::parse(params, nullptr, false);
  if (p.is_discarded() || !p.is_object()) return Error{"textures: not a JSON object"};
  const int defaultSize = p.value("size", 64);
  if (defaultSize < 4 || defaultSize > 1024) return Error{"textures: \"size\" must be 4 to 1024"};
  auto list = p.find("textures");
  if (list == p.end() || !list->is_array()) return Error{"textures: \"textures\" must be a list"};
  std::map<std::string, std::string> files;
  for (auto& t : *list) {
    if (!t.is_object() || !t.contains("file") || !t["file"].is_string())
      return Error{"textures: each texture needs a \"file\""};
    const std::string file = t["file"];
    // A texture's own size replaces the default, so it needs the range check again.
    const int size = t.value("size", defaultSize);
    if (size < 4 || size > 1024) return Error{file + ": \"size\" must be 4 to 1024"};
    const std::string kind = t.value("pattern", "");
    const float cells = t.value("cells", 4.0f);
    Rgb a{}, b{};
    if (!t.contains("colors") || !t["colors"].is_array() || t["colors"].size() != 2 ||
        !readRgb(t["colors"][0], a) || !readRgb(t["colors"][1], b))
      return Error{file + ": \"colors\" must be two [r, g, b] colours from 0 to 1"};
    std::vector<Rect> rects;
    if (kind == "rects") {
      auto rs = t.find("rects");
      if (rs == t.end() || !rs->is_array() || rs->empty())
        return Error{file + ": \"rects\" must list [x0, y0, x1, y1] shapes"};
      for (auto& r : *rs) {
        if (!r.is_array() || r.size() != 4) return Error{file + ": a rect is [x0, y0, x1, y1]"};
        for (auto& c : r)
          if (!c.is_number()) return Error{file + ": a rect is [x0, y0, x1, y1]"};
        rects.push_back(
            {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()});
      }
    }
    // One trial call at the corner tests the name before any pixel is drawn, so the blend values
    // in the loop below are never the -1 of an unknown pattern.
    if (pattern(kind, 0, 0, cells, rects) < 0)
      return Error{file + ": \"pattern\" is checker, stripes, flames, dots or rects"};
    std::vector<std::uint8_t> px(std::size_t(size) * std::size_t(size) * 3);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // The half pixel samples the centre of each pixel rather than its corner, which keeps
        // samples off the cell borders in common sizes: at size 64 with 4 cells, each cell is
        // exactly 16 pixels wide.
        float k = pattern(kind, (float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size),
                          cells, rects);
        // Rows run from the top, three bytes a pixel: at size 64, x = 2 and y = 1 start at byte
        // 198.
        std::uint8_t* o = &px[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 3];
        o[0] = byte(a.r + (b.r - a.r) * k);
        o[1] = byte(a.g + (b.g - a.g) * k);
        o[2] = byte(a.b + (b.b - a.b) * k);
      }
    std::string png;
    // The row length is size * 3 because the rows have no padding. The encoder returns 0 on
    // failure.
    if (!stbi_write_png_to_func(appendBytes, &png, size, size, 3, px.data(), size * 3))
      return Error{file + ": the picture could not be encoded"};
    files[file] = std::move(png);
  }
  return files;
}

}  // namespace motorua::texgen
