#pragma once
// A button's move to another scene, by name.

#include <string>

#include "platform/core/Component.h"

namespace motorua {

class TrocarCena : public Component {
 public:
  std::string NomeDaCena;  // the scene SwitchScene loads

  void reflect(Reflector& r) override { r.field("NomeDaCena", NomeDaCena); }
  void SwitchScene();
};

}  // namespace motorua
