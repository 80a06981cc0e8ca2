/*
 * Switches a button found by path beneath the arriving bike, so the zone itself holds no button
 * reference. Entering and leaving pass the same two tests, the tag and then local ownership,
 * before show does the lookup.
 */
#include "world/Combustivel/AtivarBotaoAbastecer.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/Collider.h"

namespace motorua {

namespace {
bool remoteCopy(const GameObject& bike) {
  // The search goes up the parents because the collider may sit below the network object. Without
  // one, the bike counts as local.
  const auto* n = bike.getComponentInParent<NetworkObject>();
  return n && n->isRemoteCopy();
}
}  // namespace

void AtivarBotaoAbastecer::onTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag(tagMoto) || remoteCopy(other.gameObject())) return;
  log().info("Moto chegou ao posto! Ativando o botão de abastecer.");
  show(other, true);
}

void AtivarBotaoAbastecer::onTriggerExit(Collider& other) {
  if (!other.gameObject().compareTag(tagMoto) || remoteCopy(other.gameObject())) return;
  log().info("Moto saiu do posto. Desativando o botão de abastecer.");
  show(other, false);
}

void AtivarBotaoAbastecer::show(Collider& other, bool on) {
  // The path starts at the collider's own transform, so the tagged object must be the one that
  // holds the canvas.
  Transform* button = other.gameObject().transform().find(kButtonPath);
  if (!button) {
    log().warning("Botão de abastecer não encontrado na moto.");
    return;
  }
  button->gameObject().setActive(on);
}

}  // namespace motorua
