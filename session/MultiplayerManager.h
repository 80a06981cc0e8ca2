#pragma once
// The menu's online panel: leaves rooms the lobby still counts this player in, lists the rooms
// a page at a time, and stores the host or join choice before the game scene loads.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Task.h"
#include "platform/services/ServiceTypes.h"
#include "platform/ui/Graphic.h"

namespace motorua {

class MultiplayerManager : public Component {
 public:
  Ref<GameObject> ContentParent;  // the list's content; rows are its children
  TemplateRef ServerPanelPrefab;  // one room row
  Ref<Text> ServerName;           // the host form's typed name (with the input's trailing U+200B)
  Ref<Text> PlayerAmount;         // the host form's player count
  Ref<GameObject> warning;        // shown when the room name is refused
  Ref<GameObject> DesatualizadoMessage;  // the outdated-application notice
  float pageDelay = 1.2f;                // s of real time before a next page is asked for

  std::optional<std::vector<Room>> lobbies;  // the rooms of the last page
  QueryOptions queryOptions;
  QueryResponse response;
  bool refreshing = false;  // a next-page load is running

  void reflect(Reflector& r) override {
    r.field("ContentParent", ContentParent);
    r.field("ServerPanelPrefab", ServerPanelPrefab);
    r.field("ServerName", ServerName);
    r.field("PlayerAmount", PlayerAmount);
    r.field("warning", warning);
    r.field("DesatualizadoMessage", DesatualizadoMessage);
    r.field("pageDelay", pageDelay);
  }
  void onStart() override;
  void onFrame() override;

  Task<void> Refresh();
  void RefreshList() { (void)Refresh(); }
  void Continue(float v);
  Routine LoadSalas();
  void Host();
  void Join(const std::string& lobby);

 private:
  static Task<void> leaveOldRooms(World& world);
  void addRows(const std::vector<Room>& rooms);
};

}  // namespace motorua
