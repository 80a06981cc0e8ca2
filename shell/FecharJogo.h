#pragma once
// The back key (Escape, the phone's back button) quits the game from the scenes that hold this.

#include "platform/core/Component.h"

namespace motorua {

class Input;

class FecharJogo : public Component {
 public:
  void onCreate() override;
  void onFrame() override;
  void SairDoJogo();

 private:
  Input* input_ = nullptr;
};

}  // namespace motorua
