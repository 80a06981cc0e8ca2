/*
 * Moves a heat level between 0 and 1 and paints it onto the exhaust as a colour blend. Key presses
 * are read per frame and only flip aquecendo; the physics step then changes the level and applies
 * it. The named materials and the renderer's list must be loaded at start before the first step.
 */
#include "sound/EsquentarEscape.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/RenderWorld.h"

namespace motorua {

void EsquentarEscape::reflect(Reflector& r) {
  r.field("escapamento", escapamento);
  r.field("materialNormal", materialNormal);
  r.field("materialAquecido", materialAquecido);
  r.field("teclaAquecer", teclaAquecer);
  r.field("duracaoAquecimento", duracaoAquecimento);
  r.field("duracaoResfriamento", duracaoResfriamento);
}

void EsquentarEscape::onStart() {
  auto& rw = world().systemOrAdd<RenderWorld>();
  for (auto [name, out] :
       {std::pair{&materialNormal, &normal_}, std::pair{&materialAquecido, &hot_}}) {
    auto m = rw.material(*name);
    if (m)
      *out = m.value();
    else
      log().error("EsquentarEscape on '" + gameObject().path() + "': " + m.error());
  }
  renderer_ = escapamento->getComponent<MeshRenderer>();
  materiais = renderer_->materials();
}

void EsquentarEscape::onFrame() {
  const Input* in = world().system<Input>();
  if (!in || !in->wentDown(teclaAquecer.key)) return;
  if (aquecendo) {
    log().info("Botão pressionado. Parando aquecimento...");
    aquecendo = false;
    // Without this reset the next heating phase would resume at the old time instead of from 0.
    tempoPressionado = 0;
  } else {
    log().info("Botão pressionado. Iniciando aquecimento...");
    aquecendo = true;
  }
}

void EsquentarEscape::onPhysicsStep() {
  const float step = static_cast<float>(world().fixedDeltaTime());
  // Heating measures the current phase from 0, however hot the exhaust still is.
  if (aquecendo) {
    // With 30 s of heating, 15 s gives 0.5. Reheating an exhaust still at 0.8 drops it to nearly 0
    // on the first step.
    nivelCalorAtual = std::clamp((tempoPressionado + step) / duracaoAquecimento, 0.0f, 1.0f);
    tempoPressionado += step;
  } else {
    // Cooling goes down from the present level, so with 30 s of cooling a level of 0.5 takes 15 s
    // to fade.
    nivelCalorAtual = std::clamp(nivelCalorAtual - step / duracaoResfriamento, 0.0f, 1.0f);
  }
  applyLevel();
}

void EsquentarEscape::applyLevel() {
  // A missing material is a fault of the scene: the engine logs it and skips the step.
  if (!normal_ || !hot_) throw MissingReference("the cold or the hot material is missing");
  if (!glow_) {
    // The blend is written to a copy because normal_ is also its starting colour: painting normal_
    // itself would shift that start at every step.
    glow_ = normal_->clone();
    at(materiais, 0) = glow_;
  }
  const Color a = normal_->color(), b = hot_->color();
  const float t = nivelCalorAtual;
  glow_->setColor(
      {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t});
  // The whole list is set again each step, so materials given to the renderer elsewhere after the
  // start are replaced by this list.
  renderer_->setMaterials(materiais);
}

}  // namespace motorua
