#pragma once
// The wire format: one message per packet, a type byte then its body. Every decoder is bounded:
// counts, indices and text lengths have hard limits, floats must be finite and texts valid UTF-8,
// and a message is refused whole when any part of it is wrong or missing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/net/FixedString.h"

namespace motorua::wire {

inline constexpr std::uint16_t kWireVersion = 2;
inline constexpr std::uint32_t kMagic = 0x4d54524eu;  // "MTRN"
inline constexpr std::size_t kMaxMessage = 64 * 1024;
inline constexpr std::size_t kMaxEntries = 4096;       // values in one message
inline constexpr std::size_t kMaxRuns = 1024;          // objects in one update message
inline constexpr std::uint32_t kMaxBehaviours = 1024;  // networked components on one object
inline constexpr std::uint32_t kMaxVars = 256;         // variables or calls on one component
inline constexpr std::size_t kMaxArgs = 16;
inline constexpr std::size_t kMaxVersionText = 64;
inline constexpr std::size_t kMaxReasonText = 128;
inline constexpr std::size_t kMaxTemplateId = 128;

enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };
inline constexpr std::uint8_t kChannelCount = 2;

enum class MsgType : std::uint8_t {
  Hello = 1,
  Welcome,
  Refuse,
  Ready,
  Spawn,
  Despawn,
  Vars,
  Transforms,
  ServerCall,
  Update,  // one tick's var updates with that tick's transforms, reliable
};

/// Disconnect codes carried by the transport, for when the refusal message itself is lost.
enum class Reason : std::uint8_t { None = 0, Full, Version, Shutdown, Protocol, Timeout };

/// Value kinds; three bits on the wire.
enum class Kind : std::uint8_t { Bool, Int, Float, Vec3, Color, Text32, Text512, U64 };
inline constexpr std::uint8_t kKindCount = 8;

/// A decoded value; texts view the packet they came in.
struct Value {
  Kind kind = Kind::Bool;
  bool b = false;
  std::int32_t i = 0;
  std::uint64_t u = 0;
  float f[4] = {};
  std::string_view text;
};

class Writer {
 public:
  void clear() { buf_.clear(); }
  std::span<const std::uint8_t> bytes() const { return buf_; }
  std::size_t size() const { return buf_.size(); }

  void u8(std::uint8_t v) { buf_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void varint(std::uint64_t v);
  void f32(float v);
  void text(std::string_view s);  // varint length, then the bytes
  void append(std::span<const std::uint8_t> b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
  void value(Kind kind, const Value& v);

  void put(bool v);
  void put(int v);
  void put(float v);
  void put(Vec3 v);
  void put(Color v);
  void put(const FixedString32& v);
  void put(const FixedString512& v);
  void put(std::uint64_t v);

 private:
  std::vector<std::uint8_t> buf_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : p_(data.data()), end_(p_ + data.size()) {}
  bool ok() const { return !failed_; }
  bool atEnd() const { return p_ == end_; }
  /// Marks the message refused; later reads return zeros.
  void fail(const char* why) {
    if (!failed_) why_ = why;
    failed_ = true;
  }
  const char* why() const { return why_; }

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t varint();
  /// A varint that must not exceed `max`.
  std::uint64_t count(std::uint64_t max, const char* what);
  float f32();  // refuses non-finite values
  std::string_view text(std::size_t maxBytes, bool utf8);
  Value value(Kind kind);
  Vec3 vec3();
  Quat quat();  // four floats, normalised; refuses a zero or non-finite rotation

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool failed_ = false;
  const char* why_ = "";
};

// ---- messages ----

struct Hello {
  std::uint16_t wireVersion = 0;
  std::string_view gameVersion;
};
struct Welcome {
  std::uint64_t clientId = 0;
  std::uint32_t tickRate = 0;
};
struct Refuse {
  Reason reason = Reason::None;
  std::string_view text;
};

/// One replicated value addressed by object, component index and variable index.
struct Entry {
  std::uint32_t netId = 0;
  std::uint32_t behaviour = 0;
  std::uint32_t var = 0;
  Value value;
};

struct Spawn {
  std::uint32_t netId = 0;
  std::uint64_t owner = 0;
  bool playerObject = false;
  bool sceneObject = false;
  bool destroyWithScene = false;
  std::uint64_t sceneId = 0;
  std::string_view templateId;
  Vec3 position;
  Quat rotation;
  std::vector<Entry> values;  // netId of every entry is this spawn's
};

/// One pose of an object. `seq` counts the sender's samples of that object, so a receiver can
/// drop one that arrives after a newer one (the reliable and unreliable forms race).
struct TransformSample {
  std::uint32_t netId = 0;
  Vec3 position;
  Quat rotation;
  std::uint16_t seq = 0;
};

/// True when `seq` was sent after `last` (wrapping).
inline bool seqNewer(std::uint16_t seq, std::uint16_t last) {
  return std::int16_t(std::uint16_t(seq - last)) > 0;
}

/// Positions go as 24-bit fixed point in steps of 1/1024 m when every axis is within ±8 km
/// (the error stays under half a millimetre), as floats otherwise.
inline constexpr float kPositionStep = 1.0f / 1024.0f;

struct Call {
  std::uint32_t netId = 0;
  std::uint32_t behaviour = 0;
  std::uint32_t call = 0;
  std::vector<Value> args;
};

/// Everything one packet can hold; vectors keep their capacity from packet to packet.
struct Message {
  MsgType type = MsgType::Hello;
  Hello hello;
  Welcome welcome;
  Refuse refuse;
  Spawn spawn;
  std::uint32_t despawnId = 0;
  std::vector<Entry> entries;            // Vars and Update, in write order
  std::vector<TransformSample> samples;  // Transforms and Update
  Call call;

  /// Decodes one packet into this message; a refused packet leaves it unusable and says why.
  Result<void> decode(std::span<const std::uint8_t> packet);
};

void encodeHello(Writer& w, std::string_view gameVersion);
void encodeWelcome(Writer& w, std::uint64_t clientId, std::uint32_t tickRate);
void encodeRefuse(Writer& w, Reason reason, std::string_view text);
void encodeReady(Writer& w);
void encodeDespawn(Writer& w, std::uint32_t netId);

/// Builds a message whose counts are only known at the end: entries go into a body first.
class SpawnBuilder {
 public:
  void begin(const Spawn& header);
  /// Starts a value; write it with put() on the returned writer.
  Writer& value(std::uint32_t behaviour, std::uint32_t var, Kind kind);
  void finish(Writer& out) const;

 private:
  const Spawn* header_ = nullptr;
  Writer body_;
  std::uint32_t count_ = 0;
};

/// Var updates: entries in write order; consecutive entries of one object share a run, and
/// consecutive entries of one component within it share a group.
class VarsBuilder {
 public:
  void begin();
  /// Starts an entry; write its value with put() on the returned writer.
  Writer& entry(std::uint32_t netId, std::uint32_t behaviour, std::uint32_t var, Kind kind);
  std::size_t entries() const { return entries_; }
  /// Writes the whole message into `out`: a Vars message, or an Update that carries `samples`
  /// first when there are any. Returns the bytes the samples took.
  std::size_t finish(Writer& out, std::span<const TransformSample> samples = {}) const;

 private:
  struct Run {
    std::uint32_t netId;
    std::size_t firstGroup;
  };
  struct Group {
    std::uint32_t behaviour;
    std::uint32_t count;
    std::size_t from;  // where its entries start in the body
  };
  Writer body_;
  std::vector<Run> runs_;
  std::vector<Group> groups_;
  std::size_t entries_ = 0;
};

void encodeTransforms(Writer& w, std::span<const TransformSample> samples);
/// The call header; then `argCount` values, each as w.u8(kind) followed by w.put(value).
void encodeCallHeader(Writer& w, std::uint32_t netId, std::uint32_t behaviour, std::uint32_t call,
                      std::uint32_t argCount);

/// A float in whole steps of `step`: the nearest count of them, when it lies within ±2^30 (so
/// never for a non-finite value).
inline std::optional<std::int32_t> toSteps(float v, float step) {
  double n = std::nearbyint(double(v) / double(step));
  if (!(std::fabs(n) <= double(1 << 30))) return std::nullopt;
  return std::int32_t(n);
}
inline float fromSteps(std::int32_t n, float step) {
  return float(double(n) * double(step));
}

/// True when both poses go out as the same bytes (so a receiver could not tell them apart).
bool samePoseOnWire(Vec3 pa, Quat ra, Vec3 pb, Quat rb);

/// Rotation in 32 bits: the index of the largest component and the other three in 10 bits each.
std::uint32_t packRotation(Quat q);
/// Nothing for bits that cannot hold a unit rotation.
std::optional<Quat> unpackRotation(std::uint32_t bits);

}  // namespace motorua::wire
