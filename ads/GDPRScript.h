#pragma once
// Asks the consent SDK whether the user's consent is needed and shows the consent form while it
// is required: update -> (form available) load -> (status required) show -> load again ...

#include <memory>
#include <optional>

#include "platform/ads/Consent.h"
#include "platform/core/Component.h"

namespace motorua {

class GDPRScript : public Component {
 public:
  std::shared_ptr<ConsentForm> _consentForm;  // the form last loaded

  void onStart() override;
  void OnConsentInfoUpdated(std::optional<FormError> error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<ConsentForm> form, std::optional<FormError> error);
  void OnShowForm(std::optional<FormError> error);
};

}  // namespace motorua
