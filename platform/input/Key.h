#pragma once
// Keyboard keys by enum and by the names content and the runner use ("a", "space", "escape").

#include <cstdint>
#include <optional>
#include <string_view>

namespace motorua {

enum class Key : std::uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Enter,
  Escape,
  Backspace,
  Tab,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Up,
  Down,
  Left,
  Right,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

/// Case-insensitive: "a", "7", "space", "enter"/"return", "escape", "back" (the Android back
/// key, which the game reads as Escape), "left shift", "up"/"up arrow", "f1" ... Unknown: empty.
std::optional<Key> keyFromName(std::string_view name);
/// Lower-case canonical name ("a", "left shift"); "none" for Key::None.
std::string_view keyName(Key k);

}  // namespace motorua
