#pragma once
// Networked components: replicated variables and owner-only server calls, both registered in
// declaration order so every device addresses them by the same index.

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Result.h"
#include "platform/net/FixedString.h"
#include "platform/net/Wire.h"

namespace motorua {

class NetworkObject;
class NetworkBehaviour;
class NetworkManager;

enum class NetRead : std::uint8_t { Everyone, Owner };

/// Sends a float variable in whole steps of `size`, for a value the other copies only show: they
/// see it rounded to the step, a change that keeps it on the same step is not sent, and the
/// writer's own copy keeps the exact value. Values beyond ±2^30 steps go whole.
struct NetStep {
  float size = 0;
};
enum class NetWrite : std::uint8_t { Owner, Server };

/// Value types a variable or a server call argument may have.
template <class T>
struct NetTraits;
template <>
struct NetTraits<bool> {
  static constexpr wire::Kind kind = wire::Kind::Bool;
  static bool from(const wire::Value& v) { return v.b; }
};
template <>
struct NetTraits<int> {
  static constexpr wire::Kind kind = wire::Kind::Int;
  static int from(const wire::Value& v) { return v.i; }
};
template <>
struct NetTraits<float> {
  static constexpr wire::Kind kind = wire::Kind::Float;
  static float from(const wire::Value& v) { return v.f[0]; }
};
template <>
struct NetTraits<Vec3> {
  static constexpr wire::Kind kind = wire::Kind::Vec3;
  static Vec3 from(const wire::Value& v) { return {v.f[0], v.f[1], v.f[2]}; }
};
template <>
struct NetTraits<Color> {
  static constexpr wire::Kind kind = wire::Kind::Color;
  static Color from(const wire::Value& v) { return {v.f[0], v.f[1], v.f[2], v.f[3]}; }
};
template <>
struct NetTraits<FixedString32> {
  static constexpr wire::Kind kind = wire::Kind::Text32;
  static FixedString32 from(const wire::Value& v) { return FixedString32(v.text); }
};
template <>
struct NetTraits<FixedString512> {
  static constexpr wire::Kind kind = wire::Kind::Text512;
  static FixedString512 from(const wire::Value& v) { return FixedString512(v.text); }
};
template <>
struct NetTraits<std::uint64_t> {
  static constexpr wire::Kind kind = wire::Kind::U64;
  static std::uint64_t from(const wire::Value& v) { return v.u; }
};

/// Bitwise equality, so NaN equals NaN and -0 differs from 0 (nothing is resent forever).
template <class T>
bool netEqual(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, Vec3> || std::is_same_v<T, Color>)
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  else
    return a == b;
}

class NetVarBase {
 public:
  NetVarBase(NetworkBehaviour* owner, wire::Kind kind, NetRead read, NetWrite write);
  NetVarBase(const NetVarBase&) = delete;
  NetVarBase& operator=(const NetVarBase&) = delete;
  virtual ~NetVarBase() = default;

  wire::Kind kind() const { return kind_; }
  NetRead readPermission() const { return read_; }
  NetWrite writePermission() const { return write_; }
  std::uint32_t index() const { return index_; }
  NetworkBehaviour& behaviour() const { return *owner_; }

  /// True when this device may write it now.
  bool canWrite() const;

 protected:
  friend class NetworkSystem;
  /// The kind encode() writes now.
  virtual wire::Kind wireKind() const { return kind_; }
  virtual void encode(wire::Writer& w) const = 0;
  bool accepts(wire::Kind k) const { return k == kind_ || (step_ > 0 && k == wire::Kind::Int); }
  /// Applies a value from the network; raises the notification when `notify` and it changed.
  virtual void apply(const wire::Value& v, bool notify) = 0;
  /// True when encode() would send what was sent last (only a variable sent in steps knows).
  virtual bool sameAsSent() const { return false; }
  /// Keeps what encode() sends now as what was sent last.
  virtual void sent() {}
  /// Both log their refusal.
  Result<void> checkWrite() const;
  Result<void> checkText(std::string_view text) const;
  void written();
  void notify(const std::function<void()>& fn);

  NetworkBehaviour* owner_;
  std::uint32_t index_ = 0;
  wire::Kind kind_;
  NetRead read_;
  NetWrite write_;
  bool dirty_ = false;             // queued for the next tick
  std::uint64_t dirtyOrigin_ = 0;  // the client whose write is queued (the server relays it)
  float step_ = 0;                 // > 0: a float sent in steps of this size
};

/// A replicated variable: everyone reads, the owner (or the server) writes. Every copy is told
/// of a change with the previous and the new value, the writer's own at once.
template <class T>
class NetVar final : public NetVarBase {
 public:
  explicit NetVar(NetworkBehaviour* owner, T initial = T{}, NetRead read = NetRead::Everyone,
                  NetWrite write = NetWrite::Owner)
      : NetVarBase(owner, NetTraits<T>::kind, read, write), value_(std::move(initial)) {}
  NetVar(NetworkBehaviour* owner, T initial, NetStep step, NetRead read = NetRead::Everyone,
         NetWrite write = NetWrite::Owner) requires std::is_same_v<T, float>
      : NetVar(owner, initial, read, write) {
    step_ = step.size > 0 ? step.size : 0;
  }

  const T& value() const { return value_; }
  operator const T&() const { return value_; }

  /// Writes the value; an equal value does nothing. A refused write (on a copy that may not
  /// write it, or of a text that is not valid UTF-8) changes nothing and logs an error.
  void set(const T& v) { std::ignore = trySet(v); }
  /// set() that also returns the refusal, for callers that act on it.
  Result<void> trySet(const T& v) {
    if (auto r = checkWrite(); !r) return r;
    if constexpr (std::is_same_v<T, FixedString32> || std::is_same_v<T, FixedString512>) {
      if (auto r = checkText(v.view()); !r) return r;
    }
    if (netEqual(value_, v)) return {};
    T prev = value_;
    value_ = v;
    written();
    notify([&] { onValueChanged.invoke(prev, value_); });
    return {};
  }

  /// (previous, new) on every copy.
  EventList<T, T> onValueChanged;

  /// Content sets the initial value; readers see the current one.
  void reflectField(Reflector& r, std::string_view name) {
    if constexpr (std::is_same_v<T, FixedString32> || std::is_same_v<T, FixedString512>) {
      std::string s = value_.str();
      r.value(name, s);
      value_.assign(s);
    } else {
      r.value(name, value_);
    }
  }

 private:
  std::optional<std::int32_t> steps() const {
    if constexpr (std::is_same_v<T, float>) {
      if (step_ > 0) return wire::toSteps(value_, step_);
    }
    return std::nullopt;
  }
  wire::Kind wireKind() const override { return steps() ? wire::Kind::Int : kind_; }
  void encode(wire::Writer& w) const override {
    if (auto n = steps())
      w.put(int(*n));
    else
      w.put(value_);
  }
  bool sameAsSent() const override {
    auto n = steps();
    return n && stepsSent_ && *n == sentSteps_;
  }
  void sent() override {
    auto n = steps();
    stepsSent_ = n.has_value();
    sentSteps_ = n.value_or(0);
  }
  void apply(const wire::Value& v, bool notify) override {
    T next = NetTraits<T>::from(v);
    if constexpr (std::is_same_v<T, float>) {
      if (v.kind == wire::Kind::Int) next = wire::fromSteps(v.i, step_);
    }
    if (netEqual(value_, next)) return;
    T prev = value_;
    value_ = next;
    if (notify) this->notify([&] { onValueChanged.invoke(prev, value_); });
  }
  T value_;
  bool stepsSent_ = false;
  std::int32_t sentSteps_ = 0;
};

/// Who sent a server call.
struct CallContext {
  std::uint64_t senderClientId = 0;
};

class ServerCallBase {
 public:
  ServerCallBase(NetworkBehaviour* owner, std::string name);
  ServerCallBase(const ServerCallBase&) = delete;
  ServerCallBase& operator=(const ServerCallBase&) = delete;
  virtual ~ServerCallBase() = default;
  const std::string& name() const { return name_; }
  std::uint32_t index() const { return index_; }

 protected:
  friend class NetworkSystem;
  /// Runs the call with decoded arguments; false when they don't fit the signature.
  virtual bool invoke(const CallContext& ctx, const std::vector<wire::Value>& args) = 0;
  /// Checks the caller owns the object; runs the call here on the server, else sends it.
  Result<void> dispatch(const std::function<void(wire::Writer&)>& encodeArgs, std::uint32_t argc,
                        const std::function<void(const CallContext&)>& runHere);

  NetworkBehaviour* owner_;
  std::uint32_t index_ = 0;
  std::string name_;
};

/// A call the owner of an object makes and the server runs, with the sender's client id.
/// The server refuses it from any other connection.
template <class... A>
class ServerCall final : public ServerCallBase {
 public:
  using Handler = std::function<void(const CallContext&, A...)>;
  ServerCall(NetworkBehaviour* owner, std::string name, Handler fn)
      : ServerCallBase(owner, std::move(name)), fn_(std::move(fn)) {}
  template <class T>
  ServerCall(T* self, std::string name, void (T::*m)(const CallContext&, A...))
      : ServerCall(self, std::move(name),
                   [self, m](const CallContext& c, A... a) { (self->*m)(c, a...); }) {}

  Result<void> operator()(A... args) {
    return dispatch(
        [&](wire::Writer& w) {
          ((w.u8(std::uint8_t(NetTraits<std::decay_t<A>>::kind)), w.put(args)), ...);
        },
        sizeof...(A), [&](const CallContext& c) { fn_(c, args...); });
  }

 private:
  bool invoke(const CallContext& ctx, const std::vector<wire::Value>& args) override {
    if (args.size() != sizeof...(A)) return false;
    std::size_t i = 0;
    bool fits = ((args[i++].kind == NetTraits<std::decay_t<A>>::kind) && ...);
    if (!fits) return false;
    invokeWith(ctx, args, std::index_sequence_for<A...>{});
    return true;
  }
  template <std::size_t... I>
  void invokeWith(const CallContext& ctx, const std::vector<wire::Value>& args,
                  std::index_sequence<I...>) {
    fn_(ctx, NetTraits<std::decay_t<A>>::from(args[I])...);
  }
  Handler fn_;
};

/// Base of networked components. They may sit anywhere under the object's NetworkObject,
/// inactive children included.
class NetworkBehaviour : public Component {
 public:
  bool isOwner() const;
  bool isServer() const;
  bool isHost() const;
  bool isClient() const;
  bool isLocalPlayer() const;
  bool isSpawned() const;
  std::uint64_t ownerClientId() const;
  /// The NetworkObject on this object or its nearest ancestor, or nullptr.
  NetworkObject* networkObject() const;
  /// Index among the object's networked components, fixed when it spawns.
  std::uint32_t behaviourIndex() const { return index_; }

  /// Why a write or a call from this device was refused. Each is logged once per component: a
  /// copy that keeps trying every frame must not flood the log.
  enum class Refusal : std::uint8_t {
    WriteNotOwner,
    WriteNotServer,
    WriteNotUtf8,
    CallNotSpawned,
    CallNotOwner
  };

 private:
  void refused(Refusal why, const std::string& message) const;
  friend class NetVarBase;
  friend class ServerCallBase;
  friend class NetworkObject;
  friend class NetworkSystem;
  std::vector<NetVarBase*> vars_;
  std::vector<ServerCallBase*> calls_;
  mutable Ref<NetworkObject> object_;
  std::uint32_t index_ = 0;
  mutable std::uint8_t refusalsLogged_ = 0;  // a bit per Refusal
};

}  // namespace motorua
