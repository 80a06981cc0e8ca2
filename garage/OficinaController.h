#pragma once
// The garage side of every player bike: the replicated "in the garage" flag, the owner's garage
// effects (HUD swapped for the garage canvas, crash detection paused, the bike pinned on the
// spot, the garage camera) and the hiding of bikes: other devices hide a bike whose owner is in
// the garage, and a player in the garage sees no other bikes. Its owner's copy is the local
// player's garage handle, which the city also reads as "the local bike".

#include <vector>

#include "platform/camera/FreeLookCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Vec.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/Rigidbody.h"

namespace motorua {

class Category;
class World;

class OficinaController : public NetworkBehaviour {
 public:
  /// What the local player's bike shares with the scene's garage (one set per World).
  struct Shared {
    Ref<OficinaController> Owner;  // the local player's bike; set at its start, never cleared
    Ref<Transform> pivoCamera;     // the bike's "pivo camera": what the garage camera orbits
    Ref<FreeLookCamera> Zelvo;     // the orbit camera on the bike's "Zelvo1"
    float realRadius = 0;          // m, Zelvo's middle orbit as the template set it
    float realHeight = 0;          // m, likewise
    Vec3 realPivoPosition;         // the pivot's local position as the template set it
    bool isOnOficina = false;      // the local player is in the garage
  };
  static Shared& shared(World& world);
  /// The local player's bike in this World: unset until its owner's copy starts and again once
  /// that bike is destroyed.
  static Ref<OficinaController> Owner(World& world) { return shared(world).Owner; }
  /// Puts the garage camera's middle orbit and pivot back as the template set them.
  static void ResetCamera(World& world);

  std::vector<Ref<Category>> categories;           // the bike's slots, in hierarchy order
  std::vector<Ref<GameObject>> ControllersCanvas;  // the bike's own HUD canvases
  NetVar<bool> isOnShop{this, false};              // the owner is in the garage
  std::vector<Ref<GameObject>> childs;             // the root's direct children at start
  Ref<Rigidbody> rb;
  bool last = false;  // isOnOficina as this copy saw it in its previous frame

  void OnChanged(bool last, bool curr);

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;

 private:
  void ownerChanged(bool inside);
  void showChilds(bool on);
  EventList<bool, bool>::Id subscription_ = 0;
  std::vector<bool> hiddenByGarage_;  // per entry of childs
};

}  // namespace motorua
