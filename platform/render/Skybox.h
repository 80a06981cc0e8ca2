#pragma once
// Puts a sky material in the scene's sky slot when it is created. The sky shader blends a
// day gradient into a night one by the material float "_Blend" (0 day, 1 night).

#include <string>

#include "platform/core/Component.h"

namespace motorua {

class Skybox : public Component {
 public:
  void reflect(Reflector& r) override { r.field("material", material_); }
  void onCreate() override;

 private:
  std::string material_;
};

}  // namespace motorua
