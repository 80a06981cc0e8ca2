#pragma once
// What the bike needs of the scene's chat panel: a place to append a chat line. The chat
// panel component derives from this, so the bike finds it as the first ChatPanel in the scene.

#include <string_view>

#include "platform/core/Component.h"

namespace motorua {

class ChatPanel : public Component {
 public:
  virtual void MessageAppend(std::string_view line) = 0;
};

}  // namespace motorua
