/*
 * Maps key names to Key values and back. One table indexed by the enum value serves both
 * directions and holds the canonical names; a second table adds alternative spellings that only
 * keyFromName accepts, so keyName never returns an alias.
 */
#include "platform/input/Key.h"

#include <array>
#include <string>

namespace motorua {

namespace {

// Entries must stay in the order of the Key enum, because the index is the enum value. A missing
// entry would still compile and leave an empty name at the end, with later keys shifted.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "none",       "a",           "b",         "c",          "d",        "e",         "f",
    "g",          "h",           "i",         "j",          "k",        "l",         "m",
    "n",          "o",           "p",         "q",          "r",        "s",         "t",
    "u",          "v",           "w",         "x",          "y",        "z",         "0",
    "1",          "2",           "3",         "4",          "5",        "6",         "7",
    "8",          "9",           "space",     "enter",      "escape",   "backspace", "tab",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "up",
    "down",       "left",        "right",     "f1",         "f2",       "f3",        "f4",
    "f5",         "f6",          "f7",        "f8",         "f9",       "f10",       "f11",
    "f12"};

struct Alias {
  std::string_view name;
  Key key;
};
constexpr Alias kAliases[] = {
    {"return", Key::Enter},
    {"back", Key::Escape},
    {"esc", Key::Escape},
    {"up arrow", Key::Up},
    {"down arrow", Key::Down},
    {"left arrow", Key::Left},
    {"right arrow", Key::Right},
    {"leftshift", Key::LeftShift},
    {"rightshift", Key::RightShift},
    {"shift", Key::LeftShift},
    {"left control", Key::LeftControl},
    {"right control", Key::RightControl},
    {"uparrow", Key::Up},
    {"downarrow", Key::Down},
    {"leftarrow", Key::Left},
    {"rightarrow", Key::Right},
    {"alpha0", Key::Digit0},
    {"alpha1", Key::Digit1},
    {"alpha2", Key::Digit2},
    {"alpha3", Key::Digit3},
    {"alpha4", Key::Digit4},
    {"alpha5", Key::Digit5},
    {"alpha6", Key::Digit6},
    {"alpha7", Key::Digit7},
    {"alpha8", Key::Digit8},
    {"alpha9", Key::Digit9},
};

}  // namespace

// Folds ASCII capitals only, then tries canonical names before aliases. "UpArrow" becomes
// "uparrow", is not in kNames, and is found in kAliases as Key::Up.
std::optional<Key> keyFromName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.empty() || lower == "none") return std::nullopt;
  // Starts at 1 because index 0 is "none", which means no key.
  for (int i = 1; i < kKeyCount; ++i)
    if (kNames[static_cast<size_t>(i)] == lower) return static_cast<Key>(i);
  for (const Alias& a : kAliases)
    if (a.name == lower) return a.key;
  return std::nullopt;
}

// The range check also covers Key::Count and values cast from stray integers. The view refers to a
// string literal, so it stays valid for the whole run.
std::string_view keyName(Key k) {
  int i = static_cast<int>(k);
  return i >= 0 && i < kKeyCount ? kNames[static_cast<size_t>(i)] : "none";
}

}  // namespace motorua
