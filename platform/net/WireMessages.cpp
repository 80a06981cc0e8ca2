// The messages on the wire: their encoders, the builders of spawn and variable messages, the
// packed transform samples, and the one decoder that checks a whole packet before it is used.

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/math/Utf8.h"
#include "platform/net/Wire.h"

namespace motorua::wire {

// ---- encoders ----

void encodeHello(Writer& w, std::string_view gameVersion) {
  w.u8(std::uint8_t(MsgType::Hello));
  w.u32(kMagic);
  w.u16(kWireVersion);
  // Cut to the same limit the decoder passes to r.text, so a long version string isn't refused for
  // its length.
  w.text(gameVersion.substr(0, kMaxVersionText));
}

void encodeWelcome(Writer& w, std::uint64_t clientId, std::uint32_t tickRate) {
  w.u8(std::uint8_t(MsgType::Welcome));
  w.u16(kWireVersion);
  w.varint(clientId);
  w.varint(tickRate);
}

void encodeRefuse(Writer& w, Reason reason, std::string_view text) {
  w.u8(std::uint8_t(MsgType::Refuse));
  w.u8(std::uint8_t(reason));
  w.text(utf8Truncate(text, kMaxReasonText));
}

void encodeReady(Writer& w) {
  w.u8(std::uint8_t(MsgType::Ready));
}

void encodeDespawn(Writer& w, std::uint32_t netId) {
  w.u8(std::uint8_t(MsgType::Despawn));
  w.varint(netId);
}

namespace {
void varKey(Writer& w, std::uint32_t var, Kind kind) {
  // The kind fills the low three bits and the index the rest: var 5 with kind 2 gives 5 * 8 + 2 =
  // 42. Widening to 64 bits first keeps the shift from losing high bits.
  w.varint((std::uint64_t(var) << 3) | std::uint8_t(kind));
}

void entryKey(Writer& w, std::uint32_t behaviour, std::uint32_t var, Kind kind) {
  w.varint(behaviour);
  varKey(w, var, kind);
}

std::uint32_t readBehaviour(Reader& r) {
  return std::uint32_t(r.count(kMaxBehaviours - 1, "component index out of range"));
}

/// The variable key and value; the component is already in `e`.
bool readVar(Reader& r, Entry& e) {
  // The bound is the largest key varKey can make for an index below kMaxVars, so the index needs
  // no second check after the shift.
  std::uint64_t key = r.count((std::uint64_t(kMaxVars) << 3) - 1, "variable index out of range");
  e.var = std::uint32_t(key >> 3);
  Kind kind = Kind(key & 7);
  // U64 is refused for variables here; server call arguments take a separate path in decode
  // without this test.
  if (kind == Kind::U64) r.fail("bad variable kind");
  e.value = r.value(kind);
  return r.ok();
}

bool readEntry(Reader& r, Entry& e) {
  e.behaviour = readBehaviour(r);
  return readVar(r, e);
}
}  // namespace

void SpawnBuilder::begin(const Spawn& header) {
  // Only the pointer is kept, so the header must stay alive and unchanged until finish has read
  // it.
  header_ = &header;
  body_.clear();
  count_ = 0;
}

// The caller must write one value of this kind to the returned writer before asking for the next;
// the count goes up here, whether or not the value follows.
Writer& SpawnBuilder::value(std::uint32_t behaviour, std::uint32_t var, Kind kind) {
  entryKey(body_, behaviour, var, kind);
  ++count_;
  return body_;
}

void SpawnBuilder::finish(Writer& w) const {
  const Spawn& h = *header_;
  w.u8(std::uint8_t(MsgType::Spawn));
  w.varint(h.netId);
  w.varint(h.owner);
  // These bits must match the masks in decode: a scene object destroyed with its scene gives 2 + 4
  // = 6.
  w.u8(std::uint8_t((h.playerObject ? 1 : 0) | (h.sceneObject ? 2 : 0) |
                    (h.destroyWithScene ? 4 : 0)));
  if (h.sceneObject)
    w.varint(h.sceneId);
  else
    w.text(h.templateId);
  w.put(h.position);
  w.f32(h.rotation.x);
  w.f32(h.rotation.y);
  w.f32(h.rotation.z);
  w.f32(h.rotation.w);
  // The count precedes the entries on the wire but is known only once all are added, which is why
  // they gather in body_ first.
  w.varint(count_);
  w.append(body_.bytes());
}

void VarsBuilder::begin() {
  body_.clear();
  runs_.clear();
  groups_.clear();
  entries_ = 0;
}

// Only neighbours are merged, so callers should keep one object's entries, and one component's
// within it, together. Entries for (object, component) 1/0, 1/0, 1/2, 4/2 make two runs and three
// groups with counts 2, 1, 1. The value must be written to the returned writer before the next
// call, because a new group records the current body size as its start.
Writer& VarsBuilder::entry(std::uint32_t netId, std::uint32_t behaviour, std::uint32_t var,
                           Kind kind) {
  bool newRun = runs_.empty() || runs_.back().netId != netId;
  if (newRun) runs_.push_back({netId, groups_.size()});
  // A new object needs a new group even when the component index repeats, or its values would join
  // the previous object's. Testing newRun first also keeps back() off an empty groups_.
  if (newRun || groups_.back().behaviour != behaviour)
    groups_.push_back({behaviour, 0, body_.size()});
  varKey(body_, var, kind);
  ++groups_.back().count;
  ++entries_;
  return body_;
}

namespace {

constexpr std::int32_t kFixedLimit = 1 << 23;  // 24-bit signed

bool toFixed(float v, std::int32_t& out) {
  float scaled = v / kPositionStep;
  // The strict bound leaves room for rounding: the result stays within 8388607 either way, which
  // fits three signed bytes. On refusal `out` is left unwritten.
  if (!(std::fabs(scaled) < float(kFixedLimit) - 1)) return false;  // also refuses NaN
  out = std::int32_t(std::lround(scaled));
  return true;
}

// Each sample: varint (netId << 1 | fixed), u16 seq, position, packed rotation.
void writeSamples(Writer& w, std::span<const TransformSample> samples) {
  w.varint(samples.size());
  for (auto& s : samples) {
    std::int32_t fixed[3];
    // All three axes must fit, since one flag covers the whole position. The chain stops at the
    // first that doesn't, so `fixed` may be partly filled and is used only when `small` is true.
    bool small = toFixed(s.position.x, fixed[0]) && toFixed(s.position.y, fixed[1]) &&
                 toFixed(s.position.z, fixed[2]);
    // Object 5 in fixed point gives 5 * 2 + 1 = 11, and with floats 10.
    w.varint((std::uint64_t(s.netId) << 1) | (small ? 1 : 0));
    w.u16(s.seq);
    if (small) {
      // Low byte first, the order readFixed expects: -2 goes out as fe ff ff.
      for (std::int32_t f : fixed)
        for (int i = 0; i < 3; ++i) w.u8(std::uint8_t(std::uint32_t(f) >> (8 * i)));
    } else {
      w.put(s.position);
    }
    w.u32(packRotation(s.rotation));
  }
}

// Compares what would be sent, not the floats themselves: 9.8 and 10.2 steps both round to 10 and
// count as equal.
bool sameAxis(float a, float b) {
  std::int32_t fa, fb;
  bool smallA = toFixed(a, fa), smallB = toFixed(b, fb);
  if (smallA != smallB) return false;
  return smallA ? fa == fb : std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

float readFixed(Reader& r) {
  std::uint32_t u = r.u8();
  u |= std::uint32_t(r.u8()) << 8;
  u |= std::uint32_t(r.u8()) << 16;
  // Moving bit 23 up to the sign bit lets the shift back copy it down: ff ff ff becomes
  // 0xffffff00, then -1.
  std::int32_t v = std::int32_t(u << 8) >> 8;  // sign-extend the 24 bits
  return float(v) * kPositionStep;
}

// 31 bits, so that an id shifted left with the form flag beside it still fits in 32.
constexpr std::uint64_t kMaxNetId = 0x7fffffff;

void readSamples(Reader& r, std::vector<TransformSample>& out) {
  out.clear();
  std::size_t n = r.count(kMaxRuns, "too many objects");
  // Stopping at the first failure keeps a short packet with a large claimed count from running the
  // loop to its end.
  for (std::size_t i = 0; i < n && r.ok(); ++i) {
    TransformSample s;
    std::uint64_t key = r.count((kMaxNetId << 1) | 1, "object id out of range");
    s.netId = std::uint32_t(key >> 1);
    s.seq = r.u16();
    if (key & 1) {
      s.position.x = readFixed(r);
      s.position.y = readFixed(r);
      s.position.z = readFixed(r);
    } else {
      s.position = r.vec3();
      // One form per position: floats only where fixed point can't reach.
      std::int32_t f[3];
      // Uses the encoder's own test, so a float position passes only if at least one axis is
      // beyond fixed-point reach.
      if (r.ok() && toFixed(s.position.x, f[0]) && toFixed(s.position.y, f[1]) &&
          toFixed(s.position.z, f[2]))
        r.fail("position in the wrong form");
    }
    if (auto q = unpackRotation(r.u32()))
      s.rotation = *q;
    else
      r.fail("bad rotation");
    if (r.ok()) out.push_back(s);
  }
}

}  // namespace

// Returns the bytes taken by the sample block, its count included but not the message type; zero
// when there are no samples. Without samples the message must go out as Vars, because decode
// refuses an Update that has none.
std::size_t VarsBuilder::finish(Writer& w, std::span<const TransformSample> samples) const {
  std::size_t poses = 0;
  if (samples.empty()) {
    w.u8(std::uint8_t(MsgType::Vars));
  } else {
    w.u8(std::uint8_t(MsgType::Update));
    std::size_t from = w.size();
    writeSamples(w, samples);
    poses = w.size() - from;
  }
  // Each group's bytes end where the next begins; the last ends with the body.
  w.varint(runs_.size());
  auto body = body_.bytes();
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    // One past this run's last group. With runs starting at groups 0 and 2 out of three, the first
    // covers 0 and 1, the second just 2.
    std::size_t lastGroup = i + 1 < runs_.size() ? runs_[i + 1].firstGroup : groups_.size();
    w.varint(runs_[i].netId);
    w.varint(lastGroup - runs_[i].firstGroup);
    for (std::size_t g = runs_[i].firstGroup; g < lastGroup; ++g) {
      std::size_t to = g + 1 < groups_.size() ? groups_[g + 1].from : body.size();
      w.varint(groups_[g].behaviour);
      w.varint(groups_[g].count);
      w.append(body.subspan(groups_[g].from, to - groups_[g].from));
    }
  }
  return poses;
}

// True when both poses would encode to the same bytes, so a move too small to change the rounded
// position or packed rotation counts as none.
bool samePoseOnWire(Vec3 pa, Quat ra, Vec3 pb, Quat rb) {
  // One axis out of fixed-point reach sends all three as floats.
  std::int32_t f;
  bool smallA = toFixed(pa.x, f) && toFixed(pa.y, f) && toFixed(pa.z, f);
  bool smallB = toFixed(pb.x, f) && toFixed(pb.y, f) && toFixed(pb.z, f);
  if (smallA != smallB) return false;
  // Raw bytes are compared for the float form because raw floats are sent: 0 and -0 differ here,
  // though == would call them equal.
  bool same = smallA ? sameAxis(pa.x, pb.x) && sameAxis(pa.y, pb.y) && sameAxis(pa.z, pb.z)
                     : std::memcmp(&pa, &pb, sizeof pa) == 0;
  return same && packRotation(ra) == packRotation(rb);
}

void encodeTransforms(Writer& w, std::span<const TransformSample> samples) {
  w.u8(std::uint8_t(MsgType::Transforms));
  writeSamples(w, samples);
}

// The caller must follow this with argCount arguments, each a kind byte and then its value, as the
// ServerCall case in decode reads them.
void encodeCallHeader(Writer& w, std::uint32_t netId, std::uint32_t behaviour, std::uint32_t call,
                      std::uint32_t argCount) {
  w.u8(std::uint8_t(MsgType::ServerCall));
  w.varint(netId);
  w.varint(behaviour);
  w.varint(call);
  w.varint(argCount);
}

// ---- decoder ----

namespace {
void readRuns(Reader& r, std::vector<Entry>& out) {
  out.clear();
  std::size_t runs = r.count(kMaxRuns, "too many objects");
  for (std::size_t i = 0; i < runs && r.ok(); ++i) {
    std::uint32_t netId = std::uint32_t(r.count(kMaxNetId, "object id out of range"));
    std::size_t groups = r.count(kMaxEntries, "too many values");
    for (std::size_t g = 0; g < groups && r.ok(); ++g) {
      std::uint32_t behaviour = readBehaviour(r);
      std::size_t n = r.count(kMaxEntries, "too many values");
      if (n == 0) r.fail("empty component group");
      // The limit covers the whole message, not one group: earlier groups are already in `out`.
      // The loop below then sees the failure and reads nothing.
      if (out.size() + n > kMaxEntries) r.fail("too many values");
      for (std::size_t k = 0; k < n && r.ok(); ++k) {
        Entry e;
        e.netId = netId;
        e.behaviour = behaviour;
        if (readVar(r, e)) out.push_back(e);
      }
    }
  }
}
}  // namespace

// The object can be reused from packet to packet. A failed decode may leave fields half
// overwritten, and a good one refreshes only those of its own type, so check the result and then
// `type` before reading anything else.
Result<void> Message::decode(std::span<const std::uint8_t> packet) {
  Message& m = *this;
  if (packet.size() > kMaxMessage) return Error{"message too large"};
  Reader r(packet);
  std::uint8_t type = r.u8();
  if (!r.ok()) return Error{"empty message"};
  m.type = MsgType(type);
  // A failed check inside a case doesn't return; it marks the reader, and the test after the
  // switch turns that into the error.
  switch (m.type) {
    case MsgType::Hello:
      if (r.u32() != kMagic) r.fail("not our protocol");
      // Stored without comparing it to kWireVersion, unlike the Welcome case, which fails on a
      // mismatch.
      m.hello.wireVersion = r.u16();
      m.hello.gameVersion = r.text(kMaxVersionText, true);
      break;
    case MsgType::Welcome:
      if (r.u16() != kWireVersion) r.fail("wire version mismatch");
      m.welcome.clientId = r.varint();
      m.welcome.tickRate = std::uint32_t(r.count(240, "tick rate out of range"));
      // count bounds only the top, so zero needs its own test.
      if (m.welcome.tickRate == 0) r.fail("tick rate out of range");
      break;
    case MsgType::Refuse: {
      std::uint8_t reason = r.u8();
      // Timeout is the highest value accepted; a reason numbered above it would be refused until
      // this bound moves.
      if (reason > std::uint8_t(Reason::Timeout)) r.fail("unknown reason");
      m.refuse.reason = Reason(reason);
      m.refuse.text = r.text(kMaxReasonText, true);
      break;
    }
    case MsgType::Ready:
      break;
    case MsgType::Spawn: {
      Spawn& s = m.spawn;
      s.netId = std::uint32_t(r.count(kMaxNetId, "object id out of range"));
      if (s.netId == 0) r.fail("object id out of range");
      s.owner = r.varint();
      std::uint8_t flags = r.u8();
      if (flags > 7) r.fail("unknown spawn flags");
      s.playerObject = flags & 1;
      s.sceneObject = flags & 2;
      s.destroyWithScene = flags & 4;
      // Both are reset because only one is read below, and the other would otherwise keep its
      // value from an earlier spawn.
      s.sceneId = 0;
      s.templateId = {};
      if (s.sceneObject)
        s.sceneId = r.varint();
      else
        s.templateId = r.text(kMaxTemplateId, true);
      s.position = r.vec3();
      s.rotation = r.quat();
      std::size_t n = r.count(kMaxEntries, "too many values");
      s.values.clear();
      for (std::size_t i = 0; i < n && r.ok(); ++i) {
        Entry e;
        // Spawn entries carry no object id on the wire, so it is filled in from the header.
        e.netId = s.netId;
        if (readEntry(r, e)) s.values.push_back(e);
      }
      break;
    }
    case MsgType::Despawn:
      m.despawnId = std::uint32_t(r.count(kMaxNetId, "object id out of range"));
      break;
    case MsgType::Vars:
      // A Vars message has no samples; clearing them keeps those of an earlier Update from seeming
      // to belong to it.
      m.samples.clear();
      readRuns(r, m.entries);
      break;
    case MsgType::Update:
      readSamples(r, m.samples);
      if (m.samples.empty()) r.fail("update without transforms");  // that is a Vars message
      readRuns(r, m.entries);
      break;
    case MsgType::Transforms:
      readSamples(r, m.samples);
      break;
    case MsgType::ServerCall: {
      Call& c = m.call;
      c.netId = std::uint32_t(r.count(kMaxNetId, "object id out of range"));
      c.behaviour = std::uint32_t(r.count(kMaxBehaviours - 1, "component index out of range"));
      c.call = std::uint32_t(r.count(kMaxVars - 1, "call index out of range"));
      std::size_t n = r.count(kMaxArgs, "too many arguments");
      c.args.clear();
      for (std::size_t i = 0; i < n && r.ok(); ++i) {
        std::uint8_t kind = r.u8();
        // Checked before the cast, so r.value is never asked for a kind outside the known range.
        if (kind >= kKindCount) r.fail("bad argument kind");
        Value v = r.value(Kind(kind));
        if (r.ok()) c.args.push_back(v);
      }
      break;
    }
    default:
      return Error{"unknown message type"};
  }
  // The packet must be used up exactly: a Ready of one byte passes, one of two bytes fails.
  if (r.ok() && !r.atEnd()) r.fail("trailing bytes");
  if (!r.ok()) return Error{r.why()};
  return {};
}

}  // namespace motorua::wire
