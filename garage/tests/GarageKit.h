/*
 * Goes from a bike to a slot, from the slot to its parts, and from a part to the colour its
 * renderer holds. An unknown slot name throws KitError, which names the slot.
 */
#pragma once
// What the garage's tests share: reaching a bike's slots and parts by name.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "garage/Category.h"
#include "garage/ModPiece.h"
#include "platform/core/GameObject.h"
#include "testkit/TestKit.h"

namespace motorua::test {

inline Category& slotOf(const GameObject& bike, const std::string& slot) {
  Transform* t = bike.transform().find("Customizacao/" + slot);
  if (!t || !t->gameObject().getComponent<Category>()) throw KitError("no slot " + slot);
  return *t->gameObject().getComponent<Category>();
}

inline ModPiece& partOf(const GameObject& bike, const std::string& slot, int index) {
  return *at(slotOf(bike, slot).pieces, index);
}

/// Which parts of the slot are shown, in order.
inline std::vector<bool> shown(const GameObject& bike, const std::string& slot) {
  // Reads each part's own active flag, so a hidden parent makes no difference.
  std::vector<bool> out;
  for (auto& p : slotOf(bike, slot).pieces) out.push_back(p->gameObject().activeSelf());
  return out;
}

// All four channels count, alpha included, and a tolerance of 0 asks for equal colours.
inline ::testing::AssertionResult near(Color a, Color b, float tol) {
  if (std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
      std::abs(a.a - b.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not within " << tol
         << " of (" << b.r << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

// Relies on the renderer's material order, Primary at 0 and Secondary at 1, and shows a picked
// colour before it is published.
inline Color painted(ModPiece& p, ColorSlot s) {
  return p.thisMr->materials()[s == ColorSlot::Primary ? 0 : 1]->color();
}

}  // namespace motorua::test
