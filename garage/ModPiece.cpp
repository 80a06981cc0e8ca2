/*
 * Keeps a part's colour in three places: the bound material, this device's store and the
 * replicated variable. Creation builds the key stem and subscribes to the variables; prepare then
 * binds the materials and, on the owner's copy, loads the stored colours and publishes them. Later
 * edits go through setColor, which paints and stores, and reach the other copies only when
 * ColorsUpdate runs. Published values come back in through changed.
 */
#include "garage/ModPiece.h"

#include <cmath>

#include "platform/core/Prefs.h"
#include "platform/core/World.h"

namespace motorua {

namespace {
constexpr ColorSlot kSlots[] = {ColorSlot::Primary, ColorSlot::Secondary};
const char* slotName(ColorSlot s) {
  return s == ColorSlot::Primary ? "Primary" : "Secondary";
}
}  // namespace

void ModPiece::reflect(Reflector& r) {
  r.field("pieceName", pieceName);
  r.field("pieceImg", pieceImg);
  r.field("primary", primary);
  r.field("secondary", secondary);
  r.field("PrimaryColor", PrimaryColor);
  r.field("SecondaryColor", SecondaryColor);
}

std::optional<Color> ModPiece::sanitize(Color c) {
  if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a))
    return std::nullopt;
  // Out-of-range channels are clamped rather than refused: a red of 1.2 becomes 1, while an
  // infinite one has already given nullopt.
  return Color{clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

std::string ModPiece::keyStem(ColorSlot s) const {
  return uniqueID + "_" + slotName(s) + "_Color";
}

void ModPiece::onCreate() {
  // Tag and piece name together identify the part, so changing either one leaves its stored
  // colours under keys that are no longer looked up.
  uniqueID = gameObject().tag() + "_" + pieceName + "_Piece";
  const PrefStore& prefs = world().prefs();
  // Must be sampled before LoadColors, which saves the Primary slot first; checked later, that
  // fresh key would make the Secondary slot look as if colours had been stored earlier.
  hasSavedColors = prefs.hasKey(keyStem(ColorSlot::Primary) + "_r") ||
                   prefs.hasKey(keyStem(ColorSlot::Secondary) + "_r");
  primaryId_ = primary.onValueChanged.add([this](Color a, Color b) { OnChangedPrimary(a, b); });
  secondaryId_ =
      secondary.onValueChanged.add([this](Color a, Color b) { OnChangedSecondary(a, b); });
  thisMr = gameObject().getComponent<MeshRenderer>();
}

void ModPiece::onStart() {
  prepare();
}

void ModPiece::prepare() {
  // A call before creation returns without setting the flag, so onStart can still do the work.
  if (prepared_ || !created()) return;
  prepared_ = true;
  // Materials are bound once the copy knows whether it is the owner's: the owner paints what
  // its own store holds and publishes it, so others see its colours from the start; any other
  // copy shows the published colours and never reads or writes this device's store.
  AssignMaterials();
  if (!isOwner()) return;
  LoadColors();
  ColorsUpdate();
}

void ModPiece::onDestroy() {
  primary.onValueChanged.remove(primaryId_);
  secondary.onValueChanged.remove(secondaryId_);
}

void ModPiece::AssignMaterials() {
  for (ColorSlot s : kSlots) {
    MaterialWithName& m = slot(s);
    // A disabled slot or an index outside the renderer's materials keeps an empty material, which
    // is how later steps know to skip it.
    if (!m.enabled || m.index < 0 || m.index >= thisMr->materialCount()) continue;
    m.material = thisMr->materials()[size_t(m.index)];
    m.name = slotName(s);
  }
  if (isOwner()) return;
  for (ColorSlot s : kSlots) {
    MaterialWithName& m = slot(s);
    if (!m.material) continue;
    // Shows the value the variable already holds; the change handler covers only what changes
    // afterwards.
    if (auto c = sanitize(variable(s))) m.material->setColor(*c);
  }
}

void ModPiece::LoadColors() {
  for (ColorSlot s : kSlots) {
    MaterialWithName& m = slot(s);
    if (!m.material) continue;
    // The stored colour wins. With only the other slot stored, this one takes its variable's
    // current value, and with nothing stored it keeps the material's colour.
    if (auto c = storedColor(s))
      setColor(s, *c);
    else if (hasSavedColors)
      setColor(s, variable(s));  // a part with colours stored for its other slot only
    else
      setColor(s, m.material->color());  // the template's look
  }
}

std::optional<Color> ModPiece::storedColor(ColorSlot s) const {
  const PrefStore& prefs = world().prefs();
  const std::string stem = keyStem(s);
  if (!prefs.hasKey(stem + "_r")) return std::nullopt;
  Color c{prefs.getFloat(stem + "_r"), prefs.getFloat(stem + "_g"), prefs.getFloat(stem + "_b"), 1};
  return sanitize(c);
}

void ModPiece::setColor(ColorSlot s, Color c) {
  MaterialWithName& m = slot(s);
  if (!m.material) {
    log().warning(std::string(slotName(s)) + " Material is not assigned.");
    return;
  }
  auto safe = sanitize(c);
  if (!safe) return;
  // Paints and stores the same clamped value, so the next load gives back what was shown.
  m.material->setColor(*safe);
  SaveColor(s, *safe);
}

void ModPiece::SaveColor(ColorSlot s, Color c) {
  // Other players' copies share the template's keys on this device: they never write them.
  if (!isOwner()) return;
  PrefStore& prefs = world().prefs();
  const std::string stem = keyStem(s);
  prefs.setFloat(stem + "_r", c.r);
  prefs.setFloat(stem + "_g", c.g);
  prefs.setFloat(stem + "_b", c.b);
}

void ModPiece::ColorsUpdate() {
  if (!isOwner()) return;
  for (ColorSlot s : kSlots) {
    MaterialWithName& m = slot(s);
    // Publishes what the material shows, so unpublished edits made through setColor go out here.
    if (m.enabled && m.material) variable(s).set(m.material->color());
  }
}

std::optional<Color> ModPiece::shownColor(ColorSlot s) {
  MaterialWithName& m = slot(s);
  if (!m.material) return std::nullopt;
  return m.material->color();
}

void ModPiece::changed(ColorSlot s, Color curr) {
  auto c = sanitize(curr);
  if (!c) return;
  if (MaterialWithName& m = slot(s); m.material) m.material->setColor(*c);
  // Takes effect on the owner's copy only, as SaveColor returns early on the others.
  SaveColor(s, *c);
}

}  // namespace motorua
