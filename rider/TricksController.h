#pragma once
// The bike's trick choice: the replicated index into `tricks`, -1 for none. Every copy follows
// it, switching the chosen trick's object on and the previous one's off; a player joining late
// sees the owner's current choice.

#include <vector>

#include "platform/core/Object.h"
#include "rider/TrickState.h"

namespace motorua {

class Trick;

class TricksController : public TrickState {
 public:
  std::vector<Ref<Trick>> tricks;

  void reflect(Reflector& r) override;
  void onCreate() override;

  /// True for -1 and the indexes of `tricks`.
  bool isChoice(int index) const;

 private:
  void changed(int previous, int next);
  bool warned_ = false;
};

}  // namespace motorua
