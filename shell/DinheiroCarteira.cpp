/*
 * Holds the player's balances in memory, loads them from the preferences at start and stores money
 * and diamonds again at each change. Spending first passes canPay() and then books a negative
 * amount through Diamantes(); an exchange also credits Dinheiro(). The start also takes a pending
 * error text out of the preferences and shows it in a friendlier wording.
 */
#include "shell/DinheiroCarteira.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/core/World.h"

namespace motorua {

namespace {
// Whether the skins were paid for: the diamonds are spent for good, so the unlock is too.
constexpr const char* kSkinsKey = "skinsUnlocked";
}  // namespace

void DinheiroCarteira::reflect(Reflector& r) {
  r.field("errorBox", errorBox);
  r.field("errorText", errorText);
  r.field("money", money);
  r.field("diamantes", diamantes);
  r.field("ista", ista);
  r.field("btn_bloquarParaUsarSkins", btn_bloquarParaUsarSkins);
}

// The sum is formed in 64 bits and then clamped, so a credit on a full balance stays at the
// largest int instead of wrapping to a negative one.
int DinheiroCarteira::add(int balance, int amount) {
  std::int64_t sum = std::int64_t{balance} + amount;
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// The full-lobby text is tested first because a message that also contains "join" would otherwise
// be reported as a closed server. Unrecognised texts are returned unchanged.
std::string DinheiroCarteira::friendlyError(const std::string& stored) {
  if (stored.find("lobby is full") != std::string::npos)
    return "O lobby que você está tentando entrar atingiu a capacidade maxima de jogadores, "
           "tente entrar em outro lobby.";
  if (stored.find("join") != std::string::npos)
    return "Esse servidor não está mais funcionando, provavelmente porque o host fechou. tente "
           "entrar em outros servidores mais abaixo da lista.";
  return stored;
}

void DinheiroCarteira::onStart() {
  PrefStore& prefs = world().prefs();
  money = prefs.getInt("money", 0);
  diamantes = prefs.getInt("diamantes", 0);
  ista = prefs.getInt("ista", 0);
  if (prefs.getInt(kSkinsKey, 0) == 1 && btn_bloquarParaUsarSkins)
    btn_bloquarParaUsarSkins->setActive(false);
  std::string pending = prefs.getString("error", "");
  // Cleared first: a message box missing from the scene must not show the text again later.
  prefs.setString("error", "");
  if (pending.empty()) return;
  errorBox->setActive(true);
  errorText->text = friendlyError(pending);
}

void DinheiroCarteira::onFrame() {
  money = std::max(money, 0);
  diamantes = std::max(diamantes, 0);
  ista = std::max(ista, 0);
}

void DinheiroCarteira::Dinheiro(int valor) {
  money = add(money, valor);
  log().info("comprou" + std::to_string(valor));
  world().prefs().setInt("money", money);
}

void DinheiroCarteira::Diamantes(int valor) {
  diamantes = add(diamantes, valor);
  log().info("comprou" + std::to_string(valor));
  world().prefs().setInt("diamantes", diamantes);
}

// Changes no balance, so callers must deduct the price themselves. A balance equal to the price is
// enough: 10 diamonds pay for 10.
bool DinheiroCarteira::canPay(int valor) {
  // A price of zero or less would hand out diamonds instead of taking them.
  if (valor <= 0) {
    log().warning("valor inválido: " + std::to_string(valor));
    return false;
  }
  if (diamantes < valor) {
    log().info("nao tem dimaantes");
    return false;
  }
  return true;
}

void DinheiroCarteira::trocadiamantes(int valor) {
  if (!canPay(valor)) return;
  Diamantes(-valor);
  // Multiplied in 64 bits and capped before the cast, since a large exchange could exceed an int.
  std::int64_t gained = std::int64_t{valor} * kMoneyPerDiamond;
  Dinheiro(static_cast<int>(std::min<std::int64_t>(gained, std::numeric_limits<int>::max())));
  log().info("comprou;");
}

void DinheiroCarteira::LiberarSkin(int valor) {
  if (!canPay(valor)) return;
  Diamantes(-valor);
  // onStart() reads this key to keep the lock hidden in later sessions.
  world().prefs().setInt(kSkinsKey, 1);
  btn_bloquarParaUsarSkins->setActive(false);
  log().info("comprou skins;");
}

}  // namespace motorua
