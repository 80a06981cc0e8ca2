#pragma once
// On a garage part button: mounts its part for everyone and opens the colour editor on it.

#include "garage/Category.h"
#include "garage/ModPiece.h"
#include "platform/core/Component.h"

namespace motorua {

class World;

class PieceHolder : public Component {
 public:
  Ref<ModPiece> piece;
  Ref<Category> thisCategory;
  int index = 0;  // the part's index in its slot

  /// The part chosen last in this World; never cleared.
  static Ref<ModPiece>& lastPiece(World& world);

  void SetPiece();

  void reflect(Reflector& r) override { r.field("index", index); }
};

}  // namespace motorua
