/*
 * Loads the stored player name into the input field and saves an edited one if its length fits.
 */
#include "session/NameSelect.h"

#include <cstddef>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/InputField.h"
#include "session/Utf16.h"

namespace motorua {

void NameSelect::onStart() {
  name->setTextWithoutNotify(world().prefs().getString("playername", "Guest"));
}

void NameSelect::SaveName() {
  const std::string& text = name->text();
  // Characters outside the basic plane, such as most emoji, take two units, so a single one
  // already reaches the minimum.
  std::size_t length = utf16Units(text).size();
  bool fits = length >= 2 && length <= 32;
  if (fits) world().prefs().setString("playername", text);
  if (warning) warning->setActive(!fits);
}

}  // namespace motorua
