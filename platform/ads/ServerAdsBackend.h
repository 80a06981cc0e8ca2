#pragma once
// The ads backend that asks the services server for test ads (server/PROTOCOL.md, "Ads"). One
// worker thread sends the requests in order and answers on that thread; the calls are bounded
// by the request time-out, and the destructor stops the one in flight.

#include <memory>

#include "platform/ads/AdsBackend.h"
#include "platform/ads/AdsSettings.h"

namespace motorua {

class ServerAdsBackend : public AdsBackend {
 public:
  explicit ServerAdsBackend(AdsSettings settings);
  ~ServerAdsBackend() override;
  void initialize(std::function<void(InitializationStatus)> done) override;
  void fetch(const AdFetch& request, std::function<void(AdFetchResult)> done) override;
  void lookUpConsent(std::function<void(ConsentLookup)> done) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace motorua
