#pragma once
// A lock panel's button that opens a link and unlocks the bike the carousel shows.

#include <string>

#include "platform/core/Component.h"

namespace motorua {

class Link : public Component {
 public:
  std::string LinkToOpen;  // the web address opened by the unlock

  void reflect(Reflector& r) override { r.field("LinkToOpen", LinkToOpen); }
  void UnlockMoto();
};

}  // namespace motorua
