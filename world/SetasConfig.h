#pragma once
// One lamp mesh of a bike's turn signals: which of its materials are the left and the right
// lamp. It gives both their emission colour at start; the signals light them by switching the
// emission keyword.

#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"

namespace motorua {

class SetasConfig : public Component {
 public:
  /// The signals' amber, red and green above 1 (HDR): lamps and lit HUD arrows saturate yellow.
  static constexpr Color kSignalColor{255, 150, 0, 1};

  int setaDireitaIndex = 0;   // the right lamp's material on this object's mesh renderer
  int setaEsquerdaIndex = 0;  // the left lamp's material
  std::shared_ptr<Material> setaDireita, setaEsquerda;  // this renderer's own copies, at start

  void setLeft(bool lit);
  void setRight(bool lit);

  void reflect(Reflector& r) override;
  void onStart() override;

 private:
  void take();
};

}  // namespace motorua
