// Field copy without JSON: the source's fields are captured in visiting order, then replayed into
// the copy, which visits the same fields in the same order because it is of the same type. Array
// sizes travel with the values, so a copy's lists take the source's length; references are
// repointed through the map of originals to copies, so a copied object refers into itself.

#include "platform/core/FieldCopy.h"

#include <string>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/math/Curve.h"

namespace motorua::detail {

namespace {

using Captured = std::variant<bool, int, float, double, std::string, Vec2, Vec3, Quat, Color,
                              AnimationCurve, TemplateRef, Object*, size_t>;

// Only reads, although reflection hands it mutable references. Each plain value, reference or
// array size takes one slot and records take none, so Replay has to use up slots at the same
// points.
class Capture : public Reflector {
 public:
  // One flat list without names or nesting: a list of floats [4, 5] inside a record becomes three
  // slots, size_t 2, then 4.0f and 5.0f.
  std::vector<Captured> values;
  void value(std::string_view, bool& v) override { values.emplace_back(v); }
  void value(std::string_view, int& v) override { values.emplace_back(v); }
  void value(std::string_view, float& v) override { values.emplace_back(v); }
  void value(std::string_view, double& v) override { values.emplace_back(v); }
  void value(std::string_view, std::string& v) override { values.emplace_back(v); }
  void value(std::string_view, Vec2& v) override { values.emplace_back(v); }
  void value(std::string_view, Vec3& v) override { values.emplace_back(v); }
  void value(std::string_view, Quat& v) override { values.emplace_back(v); }
  void value(std::string_view, Color& v) override { values.emplace_back(v); }
  void value(std::string_view, AnimationCurve& v) override { values.emplace_back(v); }
  void value(std::string_view, TemplateRef& v) override { values.emplace_back(v); }
  // An empty reference is stored as a null pointer and still takes its slot.
  void ref(std::string_view, RefSlot& s) override { values.emplace_back(s.target()); }
  bool beginRecord(std::string_view) override { return true; }
  void endRecord() override {}
  size_t beginArray(std::string_view, size_t size) override {
    values.emplace_back(size);
    return size;
  }
  void endArray() override {}
};

class Replay : public Reflector {
 public:
  Replay(const std::vector<Captured>& values, const std::unordered_map<Object*, Object*>& remap)
      : values_(values), remap_(remap) {}
  template <class T>
  void next(T& v) {
    // A missing slot, or one holding another type, leaves the field with the value it already has.
    if (i_ < values_.size())
      if (auto* p = std::get_if<T>(&values_[i_])) v = *p;
    // Moves on even when nothing was assigned, so one mismatch does not shift the fields after it.
    ++i_;
  }
  void value(std::string_view, bool& v) override { next(v); }
  void value(std::string_view, int& v) override { next(v); }
  void value(std::string_view, float& v) override { next(v); }
  void value(std::string_view, double& v) override { next(v); }
  void value(std::string_view, std::string& v) override { next(v); }
  void value(std::string_view, Vec2& v) override { next(v); }
  void value(std::string_view, Vec3& v) override { next(v); }
  void value(std::string_view, Quat& v) override { next(v); }
  void value(std::string_view, Color& v) override { next(v); }
  void value(std::string_view, AnimationCurve& v) override { next(v); }
  void value(std::string_view, TemplateRef& v) override { next(v); }
  void ref(std::string_view, RefSlot& s) override {
    Object* t = nullptr;
    next(t);
    // An empty source reference also empties the copy's, whatever that component was built with.
    if (!t) return s.clear();
    auto it = remap_.find(t);
    // A target that the map does not list is kept, so original and copy then refer to the same
    // object.
    s.assignExact(it != remap_.end() ? it->second : t);
  }
  bool beginRecord(std::string_view) override { return true; }
  void endRecord() override {}
  size_t beginArray(std::string_view, size_t size) override {
    // The copy's own length stands if the slot does not fit. Otherwise a copy with 1 element and a
    // source with 3 answers 3, and the next three slots fill the elements.
    size_t n = size;
    next(n);
    return n;
  }
  void endArray() override {}

 private:
  const std::vector<Captured>& values_;
  const std::unordered_map<Object*, Object*>& remap_;
  size_t i_ = 0;
};

}  // namespace

void copyFields(Component& from, Component& to, const std::unordered_map<Object*, Object*>& remap) {
  Capture cap;
  from.reflect(cap);
  // The capture is complete before the replay starts, and rep keeps references to cap.values and
  // remap, so both must outlive it.
  Replay rep(cap.values, remap);
  to.reflect(rep);
}

}  // namespace motorua::detail
