#include "session/NameSelect.h"

#include <cstddef>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/InputField.h"

namespace motorua {

namespace {

/// The length in UTF-16 code units: characters beyond U+FFFF count two.
std::size_t utf16Length(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++n;  // a character starts
    if (c >= 0xF0) ++n;           // four bytes: a surrogate pair
  }
  return n;
}

}  // namespace

void NameSelect::onStart() {
  name->setTextWithoutNotify(world().prefs().getString("playername", "Guest"));
}

void NameSelect::SaveName() {
  const std::string& text = name->text();
  std::size_t length = utf16Length(text);
  bool fits = length >= 2 && length <= 32;
  if (fits) world().prefs().setString("playername", text);
  if (warning) warning->setActive(!fits);
}

}  // namespace motorua
