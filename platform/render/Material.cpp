/*
 * Looks up a material's properties by name in short unsorted lists, which setters update in place
 * or extend, so a name appears once. The main colour, the emission colour and the emission keyword
 * have fields of their own, and each method that takes a name checks for them before it searches a
 * list.
 */
#include "platform/render/Material.h"

#include <algorithm>

namespace motorua {

namespace {
// V is deduced as const in the const methods, so one template serves both readers and writers.
template <class V>
auto findNamed(V& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == name; });
}
}  // namespace

void Material::setColor(std::string_view p, Color c) {
  // Must come before the search: a "_Color" entry in the list would never be read back.
  if (p == "_Color") return setColor(c);
  if (p == "_EmissionColor") return setEmissionColor(c);
  if (auto it = findNamed(colors_, p); it != colors_.end())
    it->second = c;
  else
    colors_.emplace_back(std::string(p), c);
}

Color Material::getColor(std::string_view p) const {
  if (p == "_Color") return color_;
  if (p == "_EmissionColor") return emission_;
  auto it = findNamed(colors_, p);
  return it == colors_.end() ? Color::black() : it->second;
}

bool Material::hasColor(std::string_view p) const {
  return p == "_Color" || p == "_EmissionColor" || findNamed(colors_, p) != colors_.end();
}

void Material::setFloat(std::string_view p, float v) {
  if (auto it = findNamed(floats_, p); it != floats_.end())
    it->second = v;
  else
    floats_.emplace_back(std::string(p), v);
}

float Material::getFloat(std::string_view p) const {
  auto it = findNamed(floats_, p);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Material::hasFloat(std::string_view p) const {
  return findNamed(floats_, p) != floats_.end();
}

// Emission is a flag, so litEmission() needs no text search; enabling any other keyword twice
// stores it once.
void Material::enableKeyword(std::string_view k) {
  if (k == kEmissionKeyword) {
    emissionOn_ = true;
    return;
  }
  if (std::find(keywords_.begin(), keywords_.end(), k) == keywords_.end())
    keywords_.emplace_back(k);
}

void Material::disableKeyword(std::string_view k) {
  if (k == kEmissionKeyword) {
    emissionOn_ = false;
    return;
  }
  std::erase(keywords_, k);
}

bool Material::isKeywordEnabled(std::string_view k) const {
  if (k == kEmissionKeyword) return emissionOn_;
  return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

}  // namespace motorua
