#pragma once
// The game scene's chat panel: sends the typed line through the local bike and shows every
// bike's lines, one object per line under the scroll area.

#include <string_view>

#include "bike/ChatPanel.h"
#include "platform/core/Object.h"

namespace motorua {

class Console : public ChatPanel {
 public:
  TemplateRef TextBoxPrefab;  // one chat line; a text label at its root
  int maxLines = 100;         // the oldest lines go beyond this many

  Ref<GameObject> scroll;   // the panel's child 0; lines go under its child 0
  Ref<GameObject> message;  // the panel's child 2, with the chat's input field

  void reflect(Reflector& r) override {
    r.field("TextBoxPrefab", TextBoxPrefab);
    r.field("maxLines", maxLines);
  }
  void onStart() override;

  void MessageSend();
  void MessageAppend(std::string_view line) override;
};

}  // namespace motorua
