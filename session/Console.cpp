/*
 * Passes typed text to the local bike's message value and turns each line handed to MessageAppend
 * into a text object. MessageSend adds nothing to the panel itself. Both rely on the references
 * that onStart looks up by child position, so the panel's child order matters.
 */
#include "session/Console.h"

#include "bike/MotoController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/FixedString.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"

namespace motorua {

void Console::onStart() {
  scroll = &gameObject().child(0);
  message = &gameObject().child(2);
}

void Console::MessageSend() {
  log().info("Sending Message...");
  InputField* input = message->getComponentInChildren<InputField>(true);
  if (!input) throw MissingReference(message->path() + " has no InputField");
  MotoController& owner = *MotoController::Owner(world());
  owner.message.set(FixedString512(input->text()));
  input->setText("");
}

void Console::MessageAppend(std::string_view line) {
  GameObject& lines = scroll->child(0);
  auto made = world().instantiate(TextBoxPrefab, &lines);
  if (!made) throw MissingReference("TextBoxPrefab: " + made.error());
  Text* label = (*made)->getComponent<Text>();
  if (!label) throw MissingReference("TextBoxPrefab has no Text at its root");
  label->text = std::string(line);
  // A long ride's chat would otherwise grow without end: the oldest lines go.
  if (maxLines <= 0) return;
  int alive = 0;
  // Counting runs from the newest line back, skipping lines already destroyed but still listed.
  // With maxLines 3 and four live lines, the fourth one counted, at index 0, goes.
  for (int i = lines.childCount() - 1; i >= 0; --i) {
    GameObject& l = lines.child(i);
    if (l.isDestroyed()) continue;
    if (++alive > maxLines) world().destroy(l);
  }
}

}  // namespace motorua
