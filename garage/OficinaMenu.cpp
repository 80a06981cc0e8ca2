/*
 * Fills one panel with either the bike's slots or the parts of one slot, replacing the previous
 * buttons each time. Each button's holder component is given the slot or part it stands for, so a
 * click can act on it without a lookup by label. The onPieces flag records which list is up, and
 * OficinaSystem reads it to decide whether "back" has a list to return to.
 */
#include "garage/OficinaMenu.h"

#include "garage/Category.h"
#include "garage/CategoryHolder.h"
#include "garage/ModPiece.h"
#include "garage/OficinaController.h"
#include "garage/PieceHolder.h"
#include "platform/core/SceneInstance.h"
#include "platform/ui/Graphic.h"

namespace motorua {

Ref<OficinaMenu> OficinaMenu::Instance(World& world) {
  return SceneInstance<OficinaMenu>::of(world);
}

void OficinaMenu::reflect(Reflector& r) {
  r.field("categoriaPrefab", categoriaPrefab);
  r.field("PiecePrefab", PiecePrefab);
  r.field("ContentsPanel", ContentsPanel);
  r.field("ColorSelector", ColorSelector);
  r.field("onPieces", onPieces);
  r.field("onMenuDisabled", onMenuDisabled);
}

void OficinaMenu::onStart() {
  // Taken before GetCategorias, which walks this bike's categories; the local bike must have run
  // its own onStart by then, as that sets the owner and fills the list.
  player = OficinaController::Owner(world());
  GetCategorias();
  SceneInstance<OficinaMenu>::claim(world(), *this);
}

void OficinaMenu::onDisable() {
  log().info("OficinaMenu foi desativado.");
  onMenuDisabled.invoke(world(), this);
}

void OficinaMenu::clearContents() {
  // The clicked button is among them: destroying waits for the end of the frame.
  for (auto& b : Contents)
    if (b) world().destroy(*b);
  // The list is emptied at once, so it holds only new buttons even while the old ones still exist.
  Contents.clear();
}

GameObject& OficinaMenu::makeButton(const TemplateRef& t, const std::string& label) {
  auto made = world().instantiate(t, ContentsPanel.get());
  // A button template that cannot be made ends the fill with an exception instead of leaving a gap
  // in the list.
  if (!made) throw MissingReference("button template " + t.id + ": " + made.error());
  GameObject& b = *made.value();
  b.setName(label);  // so a scripted click can name the button
  if (auto* text = b.getComponentInChildren<Text>(true)) text->text = label;
  Contents.emplace_back(&b);
  return b;
}

void OficinaMenu::GetCategorias() {
  clearContents();
  for (auto& c : player->categories) {
    GameObject& b = makeButton(categoriaPrefab, c->categoryName);
    b.getComponent<CategoryHolder>()->Category = c;
  }
  onPieces = false;
  // The slot list has no chosen part to recolour, so the editor panel is hidden with it.
  ColorSelector->setActive(false);
}

void OficinaMenu::GetPieces(Category& c) {
  clearContents();
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    ModPiece& p = *c.pieces[i];
    GameObject& b = makeButton(PiecePrefab, p.pieceName);
    if (b.childCount() > 1)
      if (auto* img = b.child(1).getComponent<Image>()) img->sprite = p.pieceImg;
    auto* holder = b.getComponent<PieceHolder>();
    holder->piece = &p;
    // The index is the part's position in the slot's pieces.
    holder->index = int(i);
    holder->thisCategory = &c;
  }
  onPieces = true;
}

}  // namespace motorua
