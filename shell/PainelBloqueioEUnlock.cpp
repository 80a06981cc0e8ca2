/*
 * Counts every frame how many needed keys are stored as 1 and writes the label only when its text
 * changes. A full count unlocks the bike through the carousel and hides the panel.
 */
#include "shell/PainelBloqueioEUnlock.h"

#include <string>

#include "platform/core/World.h"

namespace motorua {

void PainelBloqueioEUnlock::reflect(Reflector& r) {
  r.field("chavesNecessarias", chavesNecessarias);
  r.field("textoContagem", textoContagem);
  r.field("seletorMoto", seletorMoto);
  r.field("indiceMoto", indiceMoto);
  r.field("desbloqueado", desbloqueado);
}

void PainelBloqueioEUnlock::onStart() {
  if (!seletorMoto) seletorMoto = world().findObjectOfType<SelectMoto>();
  AtualizarEstado();
}

void PainelBloqueioEUnlock::AtualizarEstado() {
  const PrefStore& prefs = world().prefs();
  size_t count = 0;
  for (const std::string& key : chavesNecessarias)
    if (prefs.getInt(key, 0) == 1) ++count;
  size_t length = chavesNecessarias.size();
  if (textoContagem) {
    std::string text =
        "Capacetes coletados: " + std::to_string(count) + " / " + std::to_string(length);
    if (textoContagem->text != text) textoContagem->text = std::move(text);
  }
  // An empty key list is complete at once, as 0 equals 0. The flag keeps later frames from
  // unlocking again.
  if (count == length && !desbloqueado) {
    desbloqueado = true;
    if (seletorMoto) {
      // UnlockMoto acts on the carousel's current entry, so the index must be set first.
      seletorMoto->SelectedIndexBike = indiceMoto;
      seletorMoto->UnlockMoto("");
    }
  }
  gameObject().setActive(count != length);
}

}  // namespace motorua
