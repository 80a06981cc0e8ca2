#pragma once
// A button that opens a web address.

#include <string>

#include "platform/core/Component.h"

namespace motorua {

class OpenLink : public Component {
 public:
  std::string linkToOpen;

  void reflect(Reflector& r) override { r.field("linkToOpen", linkToOpen); }
  void OpenTheLink();
};

}  // namespace motorua
