#pragma once
// The networked identity of a root object: network id, owner, spawn and despawn. Scene-placed
// ones are matched between devices by a stable scene id; spawned ones by the template they were
// made from.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Result.h"

namespace motorua {

class NetworkBehaviour;
class NetworkTransform;
class NetworkSystem;

class NetworkObject : public Component {
 public:
  static constexpr std::uint64_t kServerClientId = 0;

  std::uint32_t networkId() const { return netId_; }
  std::uint64_t ownerClientId() const { return owner_; }
  bool isSpawned() const { return netId_ != 0; }
  /// This device owns it (always false before it spawns).
  bool isOwner() const;
  bool isPlayerObject() const { return playerObject_; }
  bool isLocalPlayer() const { return playerObject_ && isOwner(); }
  bool isSceneObject() const { return sceneId_ != 0; }
  std::uint64_t sceneId() const { return sceneId_; }
  /// Spawned and owned elsewhere: its root follows transform sync, so its rigid bodies must be
  /// kinematic. The session marks the root remotely driven (GameObject), which the physics
  /// layer reads.
  bool isRemoteCopy() const { return isSpawned() && !isOwner(); }
  const std::string& templateId() const { return templateId_; }

  // Server only. The object must be a root made from a template.
  Result<void> spawn(bool destroyWithScene = false);
  Result<void> spawnWithOwnership(std::uint64_t clientId, bool destroyWithScene = false);
  /// Spawns it owned by `clientId` and makes it that client's player object.
  Result<void> spawnAsPlayerObject(std::uint64_t clientId, bool destroyWithScene = false);
  /// Removes it from every device; `destroy` false keeps the server's copy as a local object.
  Result<void> despawn(bool destroy = true);

  /// Networked components in registration order (entries read unset once destroyed).
  const std::vector<Ref<NetworkBehaviour>>& behaviours() const { return behaviours_; }

  void onCreate() override;

 private:
  friend class NetworkSystem;
  void bindBehaviours();

  NetworkSystem* system_ = nullptr;
  std::uint32_t netId_ = 0;
  std::uint64_t owner_ = kServerClientId;
  std::uint64_t sceneId_ = 0;
  bool playerObject_ = false;
  bool destroyWithScene_ = false;
  bool despawning_ = false;  // destroyed because the network said so
  std::string templateId_;
  std::vector<Ref<NetworkBehaviour>> behaviours_;
  Ref<NetworkTransform> sync_;
};

}  // namespace motorua
