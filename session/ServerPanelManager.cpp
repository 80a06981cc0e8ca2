#include "session/ServerPanelManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "session/MultiplayerManager.h"

namespace motorua {

namespace {

Text& labelOf(GameObject& g) {
  Text* t = g.getComponentInChildren<Text>(true);
  if (!t) throw MissingReference(g.path() + " has no Text");
  return *t;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

/// The version's digits read as one number once the dots are gone, or nothing.
std::optional<long long> versionNumber(std::string v) {
  std::erase(v, '.');
  long long n = 0;
  auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || err != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

/// Players over seats as a float division gives it: a room of no seats has an infinite ratio, or
/// none at all when it is empty too, so no fill band matches it. Spelled out, not divided by
/// zero, so the sanitizer build can stop every division by zero.
float fillRatio(int players, int seats) {
  if (seats != 0) return static_cast<float>(players) / static_cast<float>(seats);
  if (players == 0) return std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  return players > 0 ? inf : -inf;
}

}  // namespace

const std::string* ServerPanelManager::version() const {
  auto it = lobby.data.find("VERSION");
  return it == lobby.data.end() ? nullptr : &it->second.value;
}

void ServerPanelManager::onStart() {
  labelOf(*ServerName).text = lobby.name;
  labelOf(*PlayerCount).text =
      std::to_string(lobby.playerCount) + "/" + std::to_string(lobby.maxPlayers);
  const std::string* room = version();
  if (!room) return;
  Version->text = "v" + *room;
  std::string app(world().app().version());
  if (*room != app)
    if (Image* own = gameObject().getComponent<Image>()) own->color = Color{1, 0, 0, 1};
  float f = fillRatio(lobby.playerCount, lobby.maxPlayers);
  log().info(std::to_string(f));
  fill(f);
  if (lower(*room) == "dev" || lower(app) == "dev") return;
  auto roomNumber = versionNumber(*room), appNumber = versionNumber(app);
  if (roomNumber && appNumber && *appNumber < *roomNumber) world().prefs().setInt("message", 1);
}

void ServerPanelManager::fill(float f) {
  for (const PlayersIndicator& band : Indicators)
    if (band.min <= f && f <= band.max) Indicator->sprite = band.img;
}

void ServerPanelManager::onFrame() {
  if (!simulate) return;
  labelOf(*PlayerCount).text =
      std::to_string(lobby.maxPlayers * lobby.maxPlayers) + "/" + std::to_string(lobby.maxPlayers);
  fill(PlayerModifier);
}

void ServerPanelManager::Join() {
  const std::string* room = version();
  if (!room || *room != world().app().version()) return;
  MultiplayerManager* panel = world().findObjectOfType<MultiplayerManager>();
  if (!panel) throw MissingReference("no MultiplayerManager in the scene");
  panel->Join(lobby.id);
}

}  // namespace motorua
