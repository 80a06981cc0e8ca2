#pragma once
// A slot of interchangeable parts on a bike: the replicated index of the mounted part, shown on
// every copy. The owner's choice is kept on its device under "<tag>_<categoryName>_ActivePiece".

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class ModPiece;

class Category : public NetworkBehaviour {
 public:
  std::string categoryName;           // the slot's name on its garage button and in its key
  std::vector<Ref<ModPiece>> pieces;  // the alternative parts, by index
  NetVar<int> active{this, 0};        // index of the mounted part; out of range mounts none
  Ref<GameObject> pivoPosition;       // where the garage camera pivot goes for this slot
  float radius = 3;                   // m, the garage camera's middle orbit radius for this slot
  float height = 1;                   // m, the garage camera's middle orbit height for this slot
  std::string uniqueID;               // the stored key of the choice

  /// Shows the mounted part alone; the owner stores the choice. The arguments are ignored.
  void OnChange(int last, int curr);
  /// The part at `active`, or nullptr when the index is outside the list.
  ModPiece* mounted() const;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  EventList<int, int>::Id subscription_ = 0;
};

}  // namespace motorua
