#pragma once
// A device with the ads SDK on scripted answers, and the ad components placed on objects.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdsTypes.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/ScriptedAdsBackend.h"
#include "platform/core/World.h"
#include "platform/ui/UiTypes.h"

namespace motorua::test {

class AdsDevice : public ::testing::Test {
 protected:
  AdsDevice() {
    registerUiTypes(world.types());
    registerAdsTypes(world.types());
    sdk().setBackend(std::make_unique<ScriptedAdsBackend>(script));
  }

  MobileAds& sdk() { return world.systemOrAdd<MobileAds>(); }

  template <class T>
  T& place(const std::string& name = "Ads") {
    return world.createObject(name).addComponent<T>();
  }

  /// The SDK calls that start with `prefix`.
  std::vector<std::string> calls(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& c : sdk().calls())
      if (c.starts_with(prefix)) out.push_back(c);
    return out;
  }
  int requestsOf(AdFormat f) const {
    int n = 0;
    for (const auto& r : script->requests) n += r.format == f ? 1 : 0;
    return n;
  }
  bool logged(const std::string& text, LogLevel level) { return world.log().contains(text, level); }

  World world;
  std::shared_ptr<AdScript> script = std::make_shared<AdScript>();
};

}  // namespace motorua::test
