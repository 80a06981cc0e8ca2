/*
 * Forwards messages between a host and its clients over DTLS links, and hands out the credentials
 * those links need. allocate() gives a host its credentials, joinCode() gives the owner a code,
 * and join() trades the code for a client's credentials; codes and keys are derived from the
 * secret and a random allocation id. receive() completes a handshake through keyFor(), binds the
 * link to its allocation and passes messages to handle(). links_ owns the links that allocations
 * point at, so drop() clears those pointers. Timeouts take effect only when tick() is called.
 * sink_ runs with mutex_ held.
 */
#include "server/relay/Relay.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/net/Dtls.h"
#include "platform/net/RelayProtocol.h"

namespace motorua::relay {

namespace proto = net::relay;

namespace {

// Join codes: letters and digits that read unambiguously aloud and on screen, 40 bits.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t kCodeLength = 8;
constexpr std::size_t kIdBytes = 16;
constexpr std::size_t kMaxWaitingJoinsPerClient = 4;

std::string hex(std::span<const std::uint8_t> b) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (auto c : b) {
    s.push_back(digits[c >> 4]);
    s.push_back(digits[c & 15]);
  }
  return s;
}

// Splits "<allocation id>.<peer>".
bool parseIdentity(std::string_view identity, std::string_view& id, std::uint16_t& peer) {
  // Splits at the last dot and wants the whole rest to be a number that fits 16 bits: "ab12.3"
  // gives "ab12" and 3, while "ab12.", ".3", "ab12.3x" and "ab12.70000" are refused.
  auto dot = identity.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  id = identity.substr(0, dot);
  std::string_view num = identity.substr(dot + 1);
  auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), peer);
  return ec == std::errc{} && end == num.data() + num.size() && !num.empty();
}

std::string identityOf(const std::string& id, std::uint16_t peer) {
  return id + "." + std::to_string(peer);
}

}  // namespace

std::size_t AddressHash::operator()(const Address& a) const {
  std::size_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < a.size; ++i) h = (h ^ a.bytes[i]) * 1099511628211ull;
  return h;
}

// One remote address and its DTLS session, owned by links_. It is bound from the moment bind()
// sets `live`; until then createdAt decides its timeout, afterwards lastSeen does.
struct Relay::Link {
  Address from;
  std::unique_ptr<net::DtlsLink> dtls;
  double createdAt = 0;
  double lastSeen = 0;
  Live* live = nullptr;  // set once bound
  std::uint16_t peer = 0;
};

// The in-memory side of an allocation. The Link pointers are borrowed from links_, and drop()
// clears them before the link is destroyed. Bound links point back here, so end() drops them
// before it erases the entry.
struct Relay::Live {
  std::string id;
  std::string owner;
  int maxClients = 0;
  double createdAt = 0;
  Link* host = nullptr;
  bool everBound = false;
  double hostLeftAt = 0;
  std::unordered_map<std::uint16_t, Link*> clients;
};

Relay::Relay(std::span<const std::uint8_t> secret, RelayStore& store, Sink sink, Clock clock,
             RelaySettings settings)
    : secret_(secret.begin(), secret.end()),
      store_(store),
      sink_(std::move(sink)),
      clock_(std::move(clock)),
      settings_(settings),
      in_(net::kDtlsMaxDatagram),
      out_(net::kDtlsMaxDatagram) {
  // The cookie key is derived, so the secret itself is not handed over. The message "cookie" has
  // no '|', which derive() puts in each of its messages, so no code or key is made from the same
  // input.
  std::vector<std::uint8_t> cookieSecret(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  static constexpr char label[] = "cookie";
  HMAC(EVP_sha256(), secret_.data(), int(secret_.size()),
       reinterpret_cast<const unsigned char*>(label), sizeof label - 1, cookieSecret.data(), &n);
  cookieSecret.resize(n);
  dtls_ = std::make_unique<net::DtlsServer>(
      cookieSecret, [this](std::string_view identity, std::vector<std::uint8_t>& key) {
        return keyFor(identity, key);
      });
  OPENSSL_cleanse(cookieSecret.data(), cookieSecret.size());
}

Relay::~Relay() {
  links_.clear();
  OPENSSL_cleanse(secret_.data(), secret_.size());
}

// HMAC-SHA256 of "label|what" under the secret, 32 bytes. The labels used here contain no '|', so
// two purposes cannot end up with the same input.
std::vector<std::uint8_t> Relay::derive(std::string_view label, std::string_view what) const {
  std::string msg = std::string(label) + "|" + std::string(what);
  std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  HMAC(EVP_sha256(), secret_.data(), int(secret_.size()),
       reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), out.data(), &n);
  out.resize(n);
  return out;
}

std::string Relay::codeOf(const std::string& allocationId) const {
  auto h = derive("code", allocationId);
  std::string code;
  // The alphabet has 32 characters, so the low five bits of a hash byte pick one evenly: byte 0x25
  // gives index 5, 'F'.
  for (std::size_t i = 0; i < kCodeLength; ++i) code.push_back(kCodeAlphabet[h[i] & 31]);
  return code;
}

std::string Relay::codeDigest(const std::string& code) const {
  return hex(derive("code index", code));
}

RelayGrant Relay::grant(const Live& a, std::uint16_t peer) const {
  RelayGrant g;
  g.allocationId = a.id;
  g.identity = identityOf(a.id, peer);
  // keyFor() arrives at the same key from the identity alone, so the two need no shared table of
  // keys.
  auto key = derive("key", g.identity);
  key.resize(net::kDtlsKeySize);
  g.key = std::move(key);
  g.hostIdentity = identityOf(a.id, proto::kHostPeer);
  g.maxClients = a.maxClients;
  return g;
}

// ---- calls ----

RelayResult<RelayGrant> Relay::allocate(const std::string& playerId, int maxClients) {
  std::lock_guard lock(mutex_);
  if (maxClients < 1 || maxClients > settings_.maxClients)
    return {RelayFailure::BadRequest,
            "relay allocation refused: max connections must be from 1 to " +
                std::to_string(settings_.maxClients)};
  if (live_.size() >= settings_.maxAllocations)
    return {RelayFailure::Busy, "relay allocation refused: the relay is at capacity"};
  std::size_t own = 0;
  for (auto& [id, a] : live_) own += a->owner == playerId ? 1 : 0;
  if (own >= settings_.maxAllocationsPerPlayer)
    return {RelayFailure::Busy, "relay allocation refused: too many open allocations"};
  double now = clock_();
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::uint8_t raw[kIdBytes];
    if (RAND_bytes(raw, int(sizeof raw)) != 1) break;
    RelayAllocation rec;
    rec.id = hex(raw);
    rec.ownerPlayerId = playerId;
    rec.codeDigest = codeDigest(codeOf(rec.id));
    rec.maxClients = maxClients;
    rec.createdAt = now;
    if (!store_.insert(rec)) continue;  // a code already in use: draw another id
    auto a = std::make_unique<Live>();
    a->id = rec.id;
    a->owner = playerId;
    a->maxClients = maxClients;
    a->createdAt = now;
    Live& made = *a;
    live_.emplace(rec.id, std::move(a));
    return grant(made, proto::kHostPeer);
  }
  return {RelayFailure::Busy, "relay allocation refused: no allocation could be made"};
}

RelayResult<std::string> Relay::joinCode(const std::string& playerId,
                                         const std::string& allocationId) {
  std::lock_guard lock(mutex_);
  auto rec = store_.find(allocationId);
  // Another player's allocation reads as missing: its existence is not theirs to learn.
  if (!rec || rec->ownerPlayerId != playerId || !live_.count(allocationId))
    return {RelayFailure::AllocationNotFound, "relay allocation not found"};
  return codeOf(allocationId);
}

RelayResult<RelayGrant> Relay::join(const std::string& playerId, const std::string& code) {
  std::lock_guard lock(mutex_);
  auto notFound = [] {
    return RelayResult<RelayGrant>{RelayFailure::JoinCodeNotFound,
                                   "failed to join: join code not found"};
  };
  // Lower case is accepted: "abcd2345" becomes "ABCD2345". A wrong length or a character outside
  // the alphabet, such as 0 or O, ends here without a store lookup.
  std::string c;
  for (char ch : code) c.push_back(char(std::toupper(static_cast<unsigned char>(ch))));
  if (c.size() != kCodeLength || c.find_first_not_of(kCodeAlphabet) != std::string::npos)
    return notFound();
  auto id = store_.findByCode(codeDigest(c));
  if (!id) return notFound();
  auto rec = store_.find(*id);
  auto it = live_.find(*id);
  if (!rec || it == live_.end()) return notFound();
  Live& a = *it->second;
  // Counts bound clients, not issued credentials; bind() checks again because several joins can be
  // granted for the last place.
  if (int(a.clients.size()) >= a.maxClients)
    return {RelayFailure::AllocationFull, "failed to join: the relay allocation is full"};

  double now = clock_();
  auto& ps = rec->participants;
  // Credentials nobody bound in time go, so repeated joins cannot grow the allocation.
  std::erase_if(ps, [&](const RelayParticipant& p) {
    return !a.clients.count(p.id) && now - p.issuedAt > settings_.joinLifetime &&
           p.playerId != playerId;
  });
  auto mine = std::find_if(ps.begin(), ps.end(),
                           [&](const RelayParticipant& p) { return p.playerId == playerId; });
  std::uint16_t peer = 0;
  if (mine != ps.end()) {
    // A player who joins again keeps the peer number, hence the same identity and key, and gets a
    // fresh joinLifetime.
    mine->issuedAt = now;
    peer = mine->id;
  } else {
    // With maxClients 3, at most 12 participants are kept, bound ones included.
    if (ps.size() >= std::size_t(a.maxClients) * kMaxWaitingJoinsPerClient)
      return {RelayFailure::AllocationFull, "failed to join: too many joins are waiting"};
    auto taken = [&](std::uint16_t p) {
      return std::any_of(ps.begin(), ps.end(),
                         [&](const RelayParticipant& q) { return q.id == p; });
    };
    // Skips the host's number and those a participant still holds, since two players with one
    // number would share an identity and key.
    do {
      peer = rec->nextParticipant++;
    } while (peer == proto::kHostPeer || taken(peer));
    ps.push_back({peer, playerId, now});
  }
  if (!store_.update(*rec)) return notFound();
  return grant(a, peer);
}

// ---- datagrams ----

bool Relay::keyFor(std::string_view identity, std::vector<std::uint8_t>& key) {
  // Runs inside receive(), under its lock.
  std::string_view id;
  std::uint16_t peer = 0;
  if (!parseIdentity(identity, id, peer)) return false;
  auto it = live_.find(std::string(id));
  if (it == live_.end()) return false;
  Live& a = *it->second;
  // A bound client may reconnect after joinLifetime, as may the host; a peer with no bound link
  // needs a participant record that is still in time.
  if (peer != proto::kHostPeer && !a.clients.count(peer)) {
    auto rec = store_.find(id);
    if (!rec) return false;
    double now = clock_();
    bool issued = std::any_of(rec->participants.begin(), rec->participants.end(),
                              [&](const RelayParticipant& p) {
                                return p.id == peer && now - p.issuedAt <= settings_.joinLifetime;
                              });
    if (!issued) return false;
  }
  // Uses the identity as presented, so only the spelling identityOf() writes leads to a granted
  // key: "ab.03" parses as peer 3 but yields a different key from "ab.3".
  key = derive("key", identity);
  key.resize(net::kDtlsKeySize);
  return true;
}

void Relay::receive(const Address& from, std::span<const std::uint8_t> datagram) {
  std::lock_guard lock(mutex_);
  double now = clock_();
  auto it = links_.find(from);
  if (it == links_.end()) {
    if (links_.size() >= settings_.maxLinks) {
      ++counters_.dropped;
      return;
    }
    auto a = dtls_->accept(from.view(), datagram, now, out_);
    if (a.replySize) sink_(from, std::span(out_.data(), a.replySize));
    if (!a.link) return;
    auto l = std::make_unique<Link>();
    l->from = from;
    l->dtls = std::move(a.link);
    l->createdAt = l->lastSeen = now;
    Link& made = *l;
    links_.emplace(from, std::move(l));
    flush(made);
    return;
  }
  Link& l = *it->second;
  bool wasConnected = l.dtls->connected();
  bool ok = l.dtls->receive(datagram);
  flush(l);
  if (!ok) return drop(from, true);
  if (!wasConnected) {
    if (!l.dtls->connected()) return;
    l.lastSeen = now;
    // On false, bind() has already dropped the link, so `l` is gone and must not be touched.
    if (!bind(l)) return;
  }
  // Reads until nothing is left, which includes data that came with the end of the handshake. Once
  // connected, only messages read here renew lastSeen, not raw datagrams.
  while (std::size_t n = l.dtls->read(in_)) {
    l.lastSeen = now;
    handle(l, std::span(in_.data(), n));
  }
}

bool Relay::bind(Link& l) {
  std::string_view id;
  std::uint16_t peer = 0;
  auto it = parseIdentity(l.dtls->identity(), id, peer) ? live_.find(std::string(id)) : live_.end();
  if (it == live_.end()) {
    drop(l.from, false);
    return false;
  }
  Live& a = *it->second;
  // A new link that proves the same key replaces the old one (a restart or a new address).
  if (peer == proto::kHostPeer) {
    if (a.host) drop(a.host->from, false);
    a.host = &l;
    a.everBound = true;
  } else {
    // The old link goes first, which frees its place: with maxClients 2 and both bound, peer 5
    // reconnecting leaves 1 client and fits, while a third peer finds 2 and is dropped.
    if (auto c = a.clients.find(peer); c != a.clients.end()) drop(c->second->from, true);
    if (int(a.clients.size()) >= a.maxClients) {
      drop(l.from, false);
      return false;
    }
    a.clients[peer] = &l;
  }
  l.live = &a;
  l.peer = peer;
  return true;
}

void Relay::handle(Link& l, std::span<const std::uint8_t> message) {
  if (!l.live || message.size() < proto::kHeaderSize) {
    ++counters_.dropped;
    return;
  }
  auto kind = proto::Kind(message[0]);
  // The ping has done its work by now: receive() renewed lastSeen on reading it.
  if (kind == proto::Kind::Ping) return;
  if (kind != proto::Kind::Data) {
    ++counters_.dropped;
    return;
  }
  std::uint16_t peer = proto::peerOf(message.data());
  auto payload = message.subspan(proto::kHeaderSize);
  Live& a = *l.live;
  Link* to = nullptr;
  if (l.peer == proto::kHostPeer) {
    if (auto c = a.clients.find(peer); c != a.clients.end()) to = c->second;
  } else if (peer == proto::kHostPeer) {
    to = a.host;  // clients reach their host only
  }
  if (!to) {
    ++counters_.dropped;
    return;
  }
  // The header's peer changes from addressee to sender: data from client 3 to the host arrives
  // marked 3, and the host's answer to 3 arrives marked kHostPeer.
  deliver(*to, proto::Kind::Data, l.peer, payload);
  ++counters_.forwarded;
}

void Relay::deliver(Link& to, proto::Kind kind, std::uint16_t peer,
                    std::span<const std::uint8_t> payload) {
  std::size_t n = proto::kHeaderSize + payload.size();
  if (n > net::kDtlsMaxPlaintext) return;
  // The plaintext is built in out_, which flush() then fills with datagrams, so `payload` must not
  // point into out_; handle() passes a part of in_.
  proto::writeHeader(out_.data(), kind, peer);
  if (!payload.empty())
    std::memcpy(out_.data() + proto::kHeaderSize, payload.data(), payload.size());
  if (to.dtls->send(std::span(out_.data(), n))) flush(to);
}

void Relay::flush(Link& l) {
  while (std::size_t n = l.dtls->takeDatagram(out_)) sink_(l.from, std::span(out_.data(), n));
}

void Relay::drop(const Address& at, bool notify) {
  auto it = links_.find(at);
  if (it == links_.end()) return;
  // Held locally until the end, because `at` may be this link's own `from` and the session still
  // has to be closed and flushed.
  std::unique_ptr<Link> l = std::move(it->second);
  links_.erase(it);
  if (Live* a = l->live) {
    double now = clock_();
    if (a->host == l.get()) {
      a->host = nullptr;
      a->hostLeftAt = now;
    } else if (auto c = a->clients.find(l->peer); c != a->clients.end() && c->second == l.get()) {
      a->clients.erase(c);
      if (notify && a->host) deliver(*a->host, proto::Kind::PeerLeft, l->peer, {});
    }
  }
  l->dtls->close();
  flush(*l);
}

void Relay::end(const std::string& allocationId) {
  auto it = live_.find(allocationId);
  if (it == live_.end()) return;
  // Addresses are copied first because drop() erases from `clients`. The host is not told of each
  // leaving client, as its own link goes too.
  std::vector<Address> links;
  for (auto& [peer, c] : it->second->clients) links.push_back(c->from);
  if (it->second->host) links.push_back(it->second->host->from);
  for (auto& at : links) drop(at, false);
  store_.erase(allocationId);
  live_.erase(it);
}

void Relay::tick() {
  std::lock_guard lock(mutex_);
  double now = clock_();
  std::vector<Address> stale;
  for (auto& [at, l] : links_) {
    if (!l->live) {
      l->dtls->tick();
      flush(*l);
    }
    double limit = l->live ? settings_.idleTimeout : settings_.handshakeTimeout;
    double since = l->live ? l->lastSeen : l->createdAt;
    if (now - since > limit || l->dtls->failed()) stale.push_back(at);
  }
  for (auto& at : stale) drop(at, true);
  std::vector<std::string> ended;
  for (auto& [id, a] : live_) {
    bool neverBound = !a->everBound && now - a->createdAt > settings_.bindTimeout;
    // A host dropped just above has a hostLeftAt of about now, so its allocation waits for a later
    // tick and the host can bind again meanwhile.
    bool hostGone = a->everBound && !a->host && now - a->hostLeftAt > settings_.hostGoneTimeout;
    if (neverBound || hostGone) ended.push_back(id);
  }
  for (auto& id : ended) end(id);
}

Relay::Counters Relay::counters() const {
  std::lock_guard lock(mutex_);
  Counters c = counters_;
  c.links = links_.size();
  c.allocations = live_.size();
  return c;
}

}  // namespace motorua::relay
