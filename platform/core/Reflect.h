#pragma once
// Field reflection: components and tuning records list their fields once, by the names used in
// content, and every reader or writer (content loader, cloning, the runner's samples) walks them.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace motorua {

class AnimationCurve;
class GameObject;
class Component;
class Transform;

/// A reference to a content template by id (content/templates/<id>.json).
struct TemplateRef {
  std::string id;
  explicit operator bool() const { return !id.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

/// Type-erased view of one Ref<T> field.
class RefSlot {
 public:
  virtual ~RefSlot() = default;
  /// The referenced GameObject or Component (a Transform reads as its GameObject).
  virtual Object* target() const = 0;
  /// Points the reference at `go`, or at the first component of the wanted type on it.
  virtual bool assignFrom(GameObject* go) = 0;
  /// Points the reference at exactly this object, if its type fits.
  virtual bool assignExact(Object* o) = 0;
  virtual void clear() = 0;
};

template <class T>
class RefSlotImpl;

class Reflector {
 public:
  virtual ~Reflector() = default;

  virtual void value(std::string_view name, bool& v) = 0;
  virtual void value(std::string_view name, int& v) = 0;
  virtual void value(std::string_view name, float& v) = 0;
  virtual void value(std::string_view name, double& v) = 0;
  virtual void value(std::string_view name, std::string& v) = 0;
  virtual void value(std::string_view name, Vec2& v) = 0;
  virtual void value(std::string_view name, Vec3& v) = 0;
  virtual void value(std::string_view name, Quat& v) = 0;
  virtual void value(std::string_view name, Color& v) = 0;
  virtual void value(std::string_view name, AnimationCurve& v) = 0;
  virtual void value(std::string_view name, TemplateRef& v) = 0;
  virtual void ref(std::string_view name, RefSlot& slot) = 0;
  /// Returns false to skip the record (its fields are not visited).
  virtual bool beginRecord(std::string_view name) = 0;
  virtual void endRecord() = 0;
  /// Returns the element count to visit; a reader may return a new size.
  virtual size_t beginArray(std::string_view name, size_t size) = 0;
  virtual void endArray() = 0;

  template <class T>
  void field(std::string_view name, T& v);
};

template <class T>
concept Record = requires(T& t, Reflector& r) {
  t.reflect(r);
};
template <class T>
concept CustomField = requires(T& t, Reflector& r, std::string_view n) {
  t.reflectField(r, n);
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
void Reflector::field(std::string_view name, T& v) {
  if constexpr (IsRef<T>::value) {
    RefSlotImpl<std::remove_cvref_t<decltype(*v.get())>> slot(v);
    ref(name, slot);
  } else if constexpr (std::is_enum_v<T>) {
    int tmp = static_cast<int>(v);
    value(name, tmp);
    v = static_cast<T>(tmp);
  } else if constexpr (IsVector<T>::value) {
    size_t n = beginArray(name, v.size());
    if (n != v.size()) v.resize(n);
    for (size_t i = 0; i < n; ++i) field("", v[i]);
    endArray();
  } else if constexpr (CustomField<T>) {
    v.reflectField(*this, name);
  } else if constexpr (Record<T>) {
    if (beginRecord(name)) {
      v.reflect(*this);
      endRecord();
    }
  } else {
    value(name, v);
  }
}

}  // namespace motorua
