#pragma once
// Where the relay keeps its allocations. In memory by default; a shared store lets several
// relay processes answer for one set of allocations. Live links stay with the process that
// holds the socket. No key or join code is kept: both are derived from the relay's secret,
// and codes are found through a keyed digest.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace motorua::relay {

/// A client credential handed out by a join, bound once its link comes up.
struct RelayParticipant {
  std::uint16_t id = 0;  // peer number; 0 is the host
  std::string playerId;  // who joined
  double issuedAt = 0;   // s on the relay's clock
};

struct RelayAllocation {
  std::string id;
  std::string ownerPlayerId;
  std::string codeDigest;  // keyed digest of the join code
  int maxClients = 0;
  double createdAt = 0;  // s on the relay's clock
  std::uint16_t nextParticipant = 1;
  std::vector<RelayParticipant> participants;
};

class RelayStore {
 public:
  virtual ~RelayStore() = default;
  /// Adds a new allocation; false when its id or code digest is already taken.
  virtual bool insert(const RelayAllocation& a) = 0;
  /// Replaces a stored allocation; false when it is gone.
  virtual bool update(const RelayAllocation& a) = 0;
  virtual std::optional<RelayAllocation> find(std::string_view id) const = 0;
  virtual std::optional<std::string> findByCode(std::string_view codeDigest) const = 0;
  virtual void erase(std::string_view id) = 0;
  virtual std::size_t size() const = 0;
};

class MemoryRelayStore final : public RelayStore {
 public:
  bool insert(const RelayAllocation& a) override;
  bool update(const RelayAllocation& a) override;
  std::optional<RelayAllocation> find(std::string_view id) const override;
  std::optional<std::string> findByCode(std::string_view codeDigest) const override;
  void erase(std::string_view id) override;
  std::size_t size() const override;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, RelayAllocation, std::less<>> byId_;
  std::map<std::string, std::string, std::less<>> byCode_;
};

}  // namespace motorua::relay
