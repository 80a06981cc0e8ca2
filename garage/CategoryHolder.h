#pragma once
// On a garage slot button: frames the garage camera on its slot and lists the slot's parts.

#include "garage/Category.h"
#include "platform/core/Component.h"

namespace motorua {

class CategoryHolder : public Component {
 public:
  Ref<motorua::Category> Category;  // the slot the button stands for

  void GetPieces();

  void reflect(Reflector& r) override { r.field("Category", Category); }
};

}  // namespace motorua
