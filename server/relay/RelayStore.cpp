/*
 * Two maps change together under one mutex: one holds the records by id, the other leads from a
 * code digest to an id. Lookups hand out copies, so a caller's change reaches the store through
 * update().
 */
#include "server/relay/RelayStore.h"

namespace motorua::relay {

bool MemoryRelayStore::insert(const RelayAllocation& a) {
  std::lock_guard lock(mutex_);
  // Both keys are checked before either map is touched, so a refused insert leaves nothing behind.
  if (byId_.count(a.id) || byCode_.count(a.codeDigest)) return false;
  byId_.emplace(a.id, a);
  byCode_.emplace(a.codeDigest, a.id);
  return true;
}

bool MemoryRelayStore::update(const RelayAllocation& a) {
  std::lock_guard lock(mutex_);
  auto it = byId_.find(a.id);
  // A changed digest is refused too, since byCode_ would still hold the old one.
  if (it == byId_.end() || it->second.codeDigest != a.codeDigest) return false;
  it->second = a;
  return true;
}

std::optional<RelayAllocation> MemoryRelayStore::find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto it = byId_.find(id);
  if (it == byId_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> MemoryRelayStore::findByCode(std::string_view codeDigest) const {
  std::lock_guard lock(mutex_);
  auto it = byCode_.find(codeDigest);
  if (it == byCode_.end()) return std::nullopt;
  return it->second;
}

void MemoryRelayStore::erase(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  // The digest is read from the record, so this entry goes first.
  byCode_.erase(it->second.codeDigest);
  byId_.erase(it);
}

std::size_t MemoryRelayStore::size() const {
  std::lock_guard lock(mutex_);
  return byId_.size();
}

}  // namespace motorua::relay
