#pragma once
// A mixer group every routed source plays through, with the exposed parameter "Volume" in
// decibels (0 unchanged, -80 silent).

#include <string_view>

#include "platform/core/Component.h"

namespace motorua {

class AudioMixer : public Component {
 public:
  static constexpr float kSilentDb = -80;

  void reflect(Reflector& r) override { r.field("Volume", volumeDb_); }
  void onCreate() override;
  void onDestroy() override;

  /// Sets an exposed parameter; false for a name the mixer does not expose.
  bool setFloat(std::string_view name, float value);
  bool getFloat(std::string_view name, float& value) const;
  /// Linear gain of "Volume": 10^(dB / 20), and 0 at -80 dB and below.
  float gain() const;

 private:
  float volumeDb_ = 0;
};

/// The ears of the World: 3-D sources are heard from here (the main camera carries it).
class AudioListener : public Component {
 public:
  void onCreate() override;
  void onDestroy() override;
};

}  // namespace motorua
