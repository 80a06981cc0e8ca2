#pragma once
// Brings the online services up and signs the player in anonymously when its object starts, so
// the room list and the room connection find a signed-in player.

#include "platform/core/Component.h"
#include "platform/core/Task.h"

namespace motorua {

class Initialize : public Component {
 public:
  void onStart() override;

 private:
  static Task<void> run(World& world);
};

}  // namespace motorua
