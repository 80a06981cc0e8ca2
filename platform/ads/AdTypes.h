#pragma once
// Values the ads SDK hands to the game: formats, screen positions, sizes, errors, revenue,
// rewards, the application state and the initialisation status.

#include <cstdint>
#include <string>

#include "platform/core/TypeRegistry.h"

namespace motorua {

enum class AdFormat { AppOpen, Banner, Interstitial, Rewarded };

/// The name the services' ads endpoint uses ("app_open", "banner", ...).
const char* formatName(AdFormat f);

/// Where a banner view sits on the screen.
enum class AdPosition {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};

/// A banner's size in density-independent pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  /// The standard banner, 320 x 50.
  static AdSize banner() { return {320, 50}; }
};

/// A plain ad request: no keywords, no extras. Whether ads are personalised is the SDK's
/// own business (it follows the consent it holds).
struct AdRequest {};

/// A failure the SDK reports: a load that found nothing, a network failure, a show refused.
struct AdError {
  enum Code { Internal = 0, InvalidRequest = 1, NetworkError = 2, NoFill = 3, ShowFailed = 4 };
  int code = Internal;
  std::string message;
  /// "code N: message", the text the game logs.
  std::string text() const;
  /// Scene bindings that take an argument get the text.
  BindingArg toBindingArg() const { return {BindingArg::Kind::String, false, 0, 0, text()}; }
};

/// Revenue paid for an ad, in millionths of the currency unit.
struct AdValue {
  std::int64_t micros = 0;
  std::string currency = "BRL";
  int precision = 0;  // 0 estimated, 1 publisher provided, 2 precise
};

/// What a rewarded ad grants once the user has earned it.
struct Reward {
  std::string type;
  double amount = 0;
  /// Scene bindings that take an argument get the amount.
  BindingArg toBindingArg() const {
    return {
        BindingArg::Kind::Float, false, static_cast<int>(amount), static_cast<float>(amount), {}};
  }
};

/// The application-state notification's states.
enum class AppState { Background, Foreground };
/// "Background" or "Foreground".
const char* appStateName(AppState s);

struct InitializationStatus {
  bool ready = false;       // the ad service answered
  std::string description;  // what it said, or why it did not
};

}  // namespace motorua
