/*
 * Caches the two lamp materials of this object's renderer and gives them their colour, at start or
 * at the first switch if that comes earlier; the setters then change only the emission keyword.
 */
#include "world/SetasConfig.h"

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace motorua {

void SetasConfig::reflect(Reflector& r) {
  r.field("setaDireitaIndex", setaDireitaIndex);
  r.field("setaEsquerdaIndex", setaEsquerdaIndex);
}

void SetasConfig::onStart() {
  take();
}

// Needs a MeshRenderer on this same object. It fills both sides at once and does not touch the
// emission keyword, so start does not darken a lamp lit before it.
void SetasConfig::take() {
  MeshRenderer& mesh = *gameObject().getComponent<MeshRenderer>();
  const auto& own = mesh.materials();
  setaDireita = at(own, setaDireitaIndex);
  setaEsquerda = at(own, setaEsquerdaIndex);
  setaDireita->setEmissionColor(kSignalColor);
  setaEsquerda->setEmissionColor(kSignalColor);
}

namespace {
void light(Material& m, bool lit) {
  if (lit)
    m.enableKeyword(Material::kEmissionKeyword);
  else
    m.disableKeyword(Material::kEmissionKeyword);
}
}  // namespace

// A signal may switch before this lamp's start has run (a copy made while blinking).
void SetasConfig::setLeft(bool lit) {
  if (!setaEsquerda) take();
  light(*setaEsquerda, lit);
}

void SetasConfig::setRight(bool lit) {
  if (!setaDireita) take();
  light(*setaDireita, lit);
}

}  // namespace motorua
