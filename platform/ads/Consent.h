#pragma once
// The consent SDK of one World: the consent information update, whether a form is available,
// the consent status, and the consent form's load and show. The user's answer is kept beside
// the device's preference store, so it is asked for once per device. Debug settings apply
// only when this device's test id is listed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace motorua {

namespace detail {
struct AdsCore;
}

enum class DebugGeography { Disabled = 0, Eea = 1, NotEea = 2 };

struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings debugSettings;
};

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

struct FormError {
  int code = 0;
  std::string message;
  /// "code N: message", the text the game logs.
  std::string text() const;
};

class ConsentInformation {
 public:
  using UpdateCallback = std::function<void(std::optional<FormError>)>;
  /// Asks where the device is and what it needs; `done` gets the failure, if any.
  static void update(World& world, const ConsentRequestParameters& params, UpdateCallback done);
  static bool isConsentFormAvailable(World& world);
  static ConsentStatus consentStatus(World& world);
  /// This device's id for test-device lists (also logged at the first update).
  static std::string testDeviceId(World& world);
};

class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;
  using ShowCallback = std::function<void(std::optional<FormError>)>;
  static void load(World& world, LoadCallback done);
  /// Puts the form on the screen; `done` runs once the user has answered it. A form shows once.
  void show(ShowCallback done);

  explicit ConsentForm(std::weak_ptr<detail::AdsCore> core) : core_(std::move(core)) {}

 private:
  std::weak_ptr<detail::AdsCore> core_;
  bool shown_ = false;
};

}  // namespace motorua
