#include "ads/GDPRScript.h"

#include "platform/core/World.h"

namespace motorua {

namespace {
/// Calls back into the script only while it lives: a scene left ends the chain.
template <class F>
auto whileAlive(GDPRScript& s, F f) {
  return [self = Ref<GDPRScript>(&s), f](auto&&... args) {
    GDPRScript* g = self.get();
    if (g && !g->isDestroyed()) (g->*f)(std::forward<decltype(args)>(args)...);
  };
}
}  // namespace

void GDPRScript::onStart() {
  // The shipped test-device list names no device, so the debug geography reaches none.
  ConsentDebugSettings debug;
  debug.debugGeography = DebugGeography::Eea;
  debug.testDeviceHashedIds = {""};
  ConsentRequestParameters params;
  params.tagForUnderAgeOfConsent = false;
  params.debugSettings = debug;
  ConsentInformation::update(world(), params, whileAlive(*this, &GDPRScript::OnConsentInfoUpdated));
}

void GDPRScript::OnConsentInfoUpdated(std::optional<FormError> error) {
  if (error) {
    log().error(error->text());
    return;
  }
  if (ConsentInformation::isConsentFormAvailable(world())) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
  ConsentForm::load(world(), whileAlive(*this, &GDPRScript::OnLoadConsentForm));
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<ConsentForm> form,
                                   std::optional<FormError> error) {
  if (error) {
    log().error(error->text());
    return;
  }
  _consentForm = std::move(form);
  if (ConsentInformation::consentStatus(world()) == ConsentStatus::Required)
    _consentForm->show(whileAlive(*this, &GDPRScript::OnShowForm));
}

void GDPRScript::OnShowForm(std::optional<FormError> error) {
  if (error) {
    log().error(error->text());
    return;
  }
  LoadConsentForm();
}

}  // namespace motorua
