#pragma once
// The connectivity notice: probes the services' address every few seconds and shows its notice
// object while the last probe to finish failed.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace motorua {

class NetWorkChecker : public Component {
 public:
  Ref<GameObject> textDebug;      // the no-connection notice
  bool InternetON = false;        // the last finished probe reached the address
  float TimeToCheckInternet = 0;  // s since the last probe started
  float checkInterval = 10;       // s between probes

  void reflect(Reflector& r) override {
    r.field("textDebug", textDebug);
    r.field("InternetON", InternetON);
    r.field("TimeToCheckInternet", TimeToCheckInternet);
    r.field("checkInterval", checkInterval);
  }
  void onFrame() override;
  void CheckInternet();

  struct NetworkChecker {
    /// One probe, then `callback(connected)` exactly once.
    static Routine IsConnectedToInternet(World& world, std::function<void(bool)> callback);
  };
};

}  // namespace motorua
