#pragma once
// One row of the room list: the room's name, players, version and fill picture; it joins only
// a room of exactly this application's version.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/ServiceTypes.h"
#include "platform/ui/Graphic.h"

namespace motorua {

struct PlayersIndicator {
  float min = 0, max = 0;  // fill values (players / maximum) the band covers, both included
  std::string img;         // its picture
  void reflect(Reflector& r) {
    r.field("min", min);
    r.field("max", max);
    r.field("img", img);
  }
};

class ServerPanelManager : public Component {
 public:
  Ref<GameObject> ServerName;   // with the room's name label
  Ref<GameObject> PlayerCount;  // with the "players/maximum" label
  Ref<Text> Version;
  Ref<Image> Indicator;
  std::vector<PlayersIndicator> Indicators;
  bool simulate = false;     // editor preview of the bands
  float PlayerModifier = 0;  // the preview's fill value

  Room lobby;  // set by the panel right after the row is made

  void reflect(Reflector& r) override {
    r.field("ServerName", ServerName);
    r.field("PlayerCount", PlayerCount);
    r.field("Version", Version);
    r.field("Indicator", Indicator);
    r.field("Indicators", Indicators);
    r.field("simulate", simulate);
    r.field("PlayerModifier", PlayerModifier);
  }
  void onStart() override;
  void onFrame() override;
  void Join();

 private:
  void fill(float f);
  const std::string* version() const;
};

}  // namespace motorua
