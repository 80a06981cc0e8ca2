#pragma once
// Base of everything that lives in a World, and the weak handle used to refer to it.

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace motorua {

/// Thrown when an unset handle is dereferenced or a checked index is out of range.
/// The engine catches it around every callback, logs it and skips the rest of that call.
class MissingReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  /// True from the destroy call on; the object goes away at the end of the frame.
  bool isDestroyed() const { return destroyed_; }

 protected:
  friend class World;
  bool destroyed_ = false;
};

class Transform;
class GameObject;
std::weak_ptr<const Object> lifeOf(const Transform* t);
inline std::weak_ptr<const Object> lifeOf(const Object* o) {
  return o->weak_from_this();
}

/// Weak handle: reads as unset once its target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = lifeOf(p);
  }
  Ref(T& p) : Ref(&p) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.get()) {}

  /// The target, or nullptr when unset or destroyed.
  T* get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T& operator*() const { return deref(); }
  T* operator->() const { return &deref(); }
  T& deref() const {
    T* p = get();
    if (!p) throw MissingReference("the reference is unset or its object was destroyed");
    return *p;
  }
  void reset() { *this = Ref(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  std::weak_ptr<const Object> life_;
  T* ptr_ = nullptr;
};

/// Checked element access for game code: out of range throws MissingReference.
template <class C>
auto& at(C& container, long index) {
  if (index < 0 || static_cast<size_t>(index) >= container.size())
    throw MissingReference("index " + std::to_string(index) + " out of range (size " +
                           std::to_string(container.size()) + ")");
  return container[static_cast<size_t>(index)];
}

}  // namespace motorua
