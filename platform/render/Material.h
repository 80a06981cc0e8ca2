#pragma once
// Materials: a shader name, the main colour and texture, an HDR emission colour lit only while the
// "_EMISSION" keyword is on, and named float and colour properties. Materials are shared
// assets; a renderer's own copies come from MeshRenderer::materials().

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/Texture.h"

namespace motorua {

class Material {
 public:
  static constexpr std::string_view kEmissionKeyword = "_EMISSION";

  Material() = default;
  explicit Material(std::string name, std::string shader = "standard")
      : name_(std::move(name)), shader_(std::move(shader)) {}
  /// A copy to change on its own ("a copy of materialNormal").
  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

  const std::string& name() const { return name_; }
  /// "standard" (lit), "unlit" or "sky" (gradient sky blended by "_Blend").
  const std::string& shader() const { return shader_; }
  void setShader(std::string s) { shader_ = std::move(s); }

  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  /// "_Color" is the main colour and "_EmissionColor" the emission colour; other names are
  /// kept as they are. Unknown names read black.
  void setColor(std::string_view property, Color c);
  Color getColor(std::string_view property) const;
  bool hasColor(std::string_view property) const;

  /// The picture drawn under the main colour (multiplied by it), or none.
  const std::shared_ptr<const Texture>& mainTexture() const { return mainTexture_; }
  void setMainTexture(std::shared_ptr<const Texture> t) { mainTexture_ = std::move(t); }
  /// The content name of the main texture as the material file gives it ("" for none).
  const std::string& mainTextureName() const { return mainTextureName_; }
  void setMainTextureName(std::string n) { mainTextureName_ = std::move(n); }

  /// HDR: components above 1 are legal.
  Color emissionColor() const { return emission_; }
  void setEmissionColor(Color c) { emission_ = c; }
  /// What emission adds to the surface: the emission colour while "_EMISSION" is on.
  Color litEmission() const { return emissionOn_ ? emission_ : Color{0, 0, 0, 0}; }

  void setFloat(std::string_view property, float v);
  /// Unknown names read 0.
  float getFloat(std::string_view property) const;
  bool hasFloat(std::string_view property) const;

  void enableKeyword(std::string_view k);
  void disableKeyword(std::string_view k);
  bool isKeywordEnabled(std::string_view k) const;

 private:
  std::string name_;
  std::string shader_ = "standard";
  Color color_ = Color::white();
  Color emission_ = Color::black();
  bool emissionOn_ = false;
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::string> keywords_;  // besides "_EMISSION"
  std::shared_ptr<const Texture> mainTexture_;
  std::string mainTextureName_;
};

}  // namespace motorua
