#pragma once
// The garage canvas's list panel: the local bike's slots, then the parts of the chosen slot.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/BoundEvent.h"

namespace motorua {

class Category;
class OficinaController;
class World;

class OficinaMenu : public Component {
 public:
  TemplateRef categoriaPrefab;            // slot button: a text label, CategoryHolder on its root
  TemplateRef PiecePrefab;                // part button: a label, a picture on child 1, PieceHolder
  Ref<GameObject> ContentsPanel;          // parent of the buttons
  Ref<GameObject> ColorSelector;          // the colour editor panel, carrying the colour picker
  bool onPieces = false;                  // the panel lists a slot's parts (else the slots)
  BoundEvent<> onMenuDisabled;            // raised when the menu is hidden
  std::vector<Ref<GameObject>> Contents;  // the buttons made last
  Ref<OficinaController> player;          // the local bike

  static Ref<OficinaMenu> Instance(World& world);

  void GetCategorias();
  void GetPieces(Category& c);

  void reflect(Reflector& r) override;
  void onStart() override;
  void onDisable() override;

 private:
  void clearContents();
  /// A button from `t` under the panel, named `label` and showing it on its first text label.
  GameObject& makeButton(const TemplateRef& t, const std::string& label);
};

}  // namespace motorua
