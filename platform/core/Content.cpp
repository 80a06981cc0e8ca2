#include "platform/core/Content.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/math/Curve.h"

namespace motorua {

using nlohmann::json;

std::string ContentError::describe() const {
  std::string s = file;
  if (!objectPath.empty()) s += ": " + objectPath;
  if (!field.empty()) s += ": " + field;
  return s + ": " + reason;
}

namespace {

// ---- JSON conversions of the value types ----

bool readFloats(const json& j, float* out, size_t minN, size_t maxN, size_t& n) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
  n = j.size();
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

bool parseHexColor(const std::string& s, Color& c) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    try {
      size_t used = 0;
      v[i] = unsigned(std::stoul(s.substr(1 + 2 * i, 2), &used, 16));
      if (used != 2) return false;
    } catch (...) {
      return false;
    }
  }
  c = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

const char* wrapName(CurveWrap w) {
  switch (w) {
    case CurveWrap::Clamp:
      return "clamp";
    case CurveWrap::Loop:
      return "loop";
    case CurveWrap::PingPong:
      return "pingpong";
    case CurveWrap::Linear:
      return "linear";
  }
  return "clamp";
}

bool parseWrap(const json& j, CurveWrap& w) {
  if (!j.is_string()) return false;
  std::string s = j.get<std::string>();
  for (CurveWrap c : {CurveWrap::Clamp, CurveWrap::Loop, CurveWrap::PingPong, CurveWrap::Linear})
    if (s == wrapName(c)) {
      w = c;
      return true;
    }
  return false;
}

// A curve is [[time, value, inTangent, outTangent], ...] or
// {"keys": [...], "preWrap": "clamp", "postWrap": "clamp"}.
bool parseCurve(const json& j, AnimationCurve& curve, std::string& why) {
  const json* keys = &j;
  CurveWrap pre = CurveWrap::Clamp, post = CurveWrap::Clamp;
  if (j.is_object()) {
    auto k = j.find("keys");
    if (k == j.end()) return why = "a curve needs \"keys\"", false;
    keys = &*k;
    if (auto p = j.find("preWrap"); p != j.end() && !parseWrap(*p, pre))
      return why = "preWrap must be clamp, loop, pingpong or linear", false;
    if (auto p = j.find("postWrap"); p != j.end() && !parseWrap(*p, post))
      return why = "postWrap must be clamp, loop, pingpong or linear", false;
    for (auto& [name, _] : j.items())
      if (name != "keys" && name != "preWrap" && name != "postWrap")
        return why = "unknown curve entry \"" + name + "\"", false;
  }
  if (!keys->is_array()) return why = "curve keys must be an array", false;
  std::vector<Keyframe> out;
  for (auto& k : *keys) {
    float f[4] = {0, 0, 0, 0};
    size_t n = 0;
    if (!readFloats(k, f, 2, 4, n))
      return why = "a key is [time, value, inTangent, outTangent]", false;
    out.push_back({f[0], f[1], f[2], f[3]});
  }
  curve = AnimationCurve(std::span<const Keyframe>(out), pre, post);
  return true;
}

json curveToJson(const AnimationCurve& c) {
  json keys = json::array();
  for (auto& k : c.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
  return {{"keys", keys}, {"preWrap", wrapName(c.preWrap())}, {"postWrap", wrapName(c.postWrap())}};
}

std::string refPath(Object* target, GameObject* relativeTo) {
  GameObject* go = dynamic_cast<GameObject*>(target);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(target)) go = &c->gameObject();
  if (!go) return {};
  if (relativeTo && go->transform().isChildOf(relativeTo->transform())) {
    std::string p;
    for (GameObject* g = go; g != relativeTo; g = g->parent())
      p = p.empty() ? g->name() : g->name() + "/" + p;
    return p.empty() ? "." : p;
  }
  return go->path();
}

// ---- reading JSON into fields ----

class JsonReader : public Reflector {
 public:
  using Resolve = std::function<GameObject*(std::string_view)>;
  JsonReader(const json& root, std::string file, std::string objectPath, std::string prefix,
             Resolve resolve, std::vector<ContentError>& errors)
      : file_(std::move(file)),
        objectPath_(std::move(objectPath)),
        resolve_(std::move(resolve)),
        errors_(errors) {
    stack_.push_back({&root, prefix, {}, false, 0});
  }

  /// Reports keys of the top record that no field claimed.
  void finish(const std::unordered_set<std::string>& reserved) {
    Frame& f = stack_.back();
    if (!f.node->is_object()) return;
    for (auto& [k, _] : f.node->items())
      if (!f.seen.count(k) && !reserved.count(k)) fail(f.prefix + k, "unknown field");
  }

  void value(std::string_view n, bool& v) override {
    if (auto* j = take(n))
      j->is_boolean() ? void(v = j->get<bool>()) : fail(n, "expected true or false");
  }
  void value(std::string_view n, int& v) override {
    if (auto* j = take(n)) {
      if (j->is_number_integer()) {
        auto x = j->get<long long>();
        if (x < INT32_MIN || x > INT32_MAX) return fail(n, "integer out of range");
        v = int(x);
      } else {
        fail(n, "expected an integer");
      }
    }
  }
  void value(std::string_view n, float& v) override {
    double d = v;
    if (number(n, d)) v = float(d);
  }
  void value(std::string_view n, double& v) override { number(n, v); }
  void value(std::string_view n, std::string& v) override {
    if (auto* j = take(n))
      j->is_string() ? void(v = j->get<std::string>()) : fail(n, "expected a text");
  }
  void value(std::string_view n, Vec2& v) override {
    if (auto* j = take(n)) {
      float f[2];
      size_t k;
      readFloats(*j, f, 2, 2, k) ? void(v = {f[0], f[1]}) : fail(n, "expected [x, y]");
    }
  }
  void value(std::string_view n, Vec3& v) override {
    if (auto* j = take(n)) {
      float f[3];
      size_t k;
      readFloats(*j, f, 3, 3, k) ? void(v = {f[0], f[1], f[2]}) : fail(n, "expected [x, y, z]");
    }
  }
  void value(std::string_view n, Quat& v) override {
    if (auto* j = take(n)) {
      float f[4];
      size_t k = 0;
      if (!readFloats(*j, f, 3, 4, k))
        return fail(n, "expected Euler degrees [x, y, z] or [x, y, z, w]");
      v = k == 3 ? Quat::euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
    }
  }
  void value(std::string_view n, Color& v) override {
    if (auto* j = take(n)) {
      float f[4] = {0, 0, 0, 1};
      size_t k = 0;
      if (j->is_string() && parseHexColor(j->get<std::string>(), v)) return;
      if (!readFloats(*j, f, 3, 4, k)) return fail(n, "expected [r, g, b, a] or \"#RRGGBB\"");
      v = {f[0], f[1], f[2], f[3]};
    }
  }
  void value(std::string_view n, AnimationCurve& v) override {
    if (auto* j = take(n)) {
      std::string why;
      if (!parseCurve(*j, v, why)) fail(n, why);
    }
  }
  void value(std::string_view n, TemplateRef& v) override {
    if (auto* j = take(n)) {
      if (j->is_null()) return void(v.id.clear());
      j->is_string() ? void(v.id = j->get<std::string>()) : fail(n, "expected a template id");
    }
  }
  void ref(std::string_view n, RefSlot& slot) override {
    if (auto* j = take(n)) {
      if (j->is_null()) return slot.clear();
      if (!j->is_string()) return fail(n, "expected an object path");
      std::string path = j->get<std::string>();
      GameObject* go = resolve_ ? resolve_(path) : nullptr;
      if (!go) return fail(n, "no object at \"" + path + "\"");
      if (!slot.assignFrom(go)) fail(n, "\"" + path + "\" has no component of the wanted type");
    }
  }
  bool beginRecord(std::string_view n) override {
    const json* j = take(n);
    if (!j) return false;
    if (!j->is_object()) return fail(n, "expected an object"), false;
    stack_.push_back({j, name(n) + ".", {}, false, 0});
    return true;
  }
  void endRecord() override {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    for (auto& [k, _] : f.node->items())
      if (!f.seen.count(k)) fail(f.prefix + k, "unknown field"), (void)0;
  }
  size_t beginArray(std::string_view n, size_t size) override {
    const json* j = take(n);
    if (j && !j->is_array()) fail(n, "expected an array"), j = nullptr;
    if (!j) {
      // Absent: keep the current elements, visited with nothing to read.
      stack_.push_back({nullptr, name(n), {}, true, 0});
      return size;
    }
    stack_.push_back({j, name(n), {}, true, 0});
    return j->size();
  }
  void endArray() override { stack_.pop_back(); }

 private:
  // JSON has no infinity; content writes "Infinity" or "-Infinity" for unlimited values.
  bool number(std::string_view n, double& v) {
    const json* j = take(n);
    if (!j) return false;
    if (j->is_number()) return v = j->get<double>(), true;
    if (j->is_string()) {
      const std::string& s = j->get_ref<const std::string&>();
      if (s == "Infinity") return v = std::numeric_limits<double>::infinity(), true;
      if (s == "-Infinity") return v = -std::numeric_limits<double>::infinity(), true;
    }
    fail(n, "expected a number");
    return false;
  }

  struct Frame {
    const json* node;
    std::string prefix;
    std::unordered_set<std::string> seen;
    bool array;
    size_t index;
  };

  std::string name(std::string_view n) {
    Frame& f = stack_.back();
    if (f.array) return f.prefix + "[" + std::to_string(f.index) + "]";
    return f.prefix + std::string(n);
  }
  const json* take(std::string_view n) {
    Frame& f = stack_.back();
    if (f.array) {
      size_t i = f.index++;
      if (!f.node) return nullptr;
      return i < f.node->size() ? &(*f.node)[i] : nullptr;
    }
    if (!f.node || !f.node->is_object()) return nullptr;
    auto it = f.node->find(std::string(n));
    if (it == f.node->end()) return nullptr;
    f.seen.insert(std::string(n));
    return &*it;
  }
  void fail(std::string_view n, const std::string& why) {
    Frame& f = stack_.back();
    std::string field =
        f.array
            ? f.prefix + "[" + std::to_string(f.index - 1) + "]"
            : (n.find('.') != std::string_view::npos ? std::string(n) : f.prefix + std::string(n));
    errors_.push_back({file_, objectPath_, field, why});
  }

  std::string file_, objectPath_;
  Resolve resolve_;
  std::vector<ContentError>& errors_;
  std::vector<Frame> stack_;
};

// ---- writing fields as JSON ----

class JsonWriter : public Reflector {
 public:
  explicit JsonWriter(GameObject* relativeTo) : relativeTo_(relativeTo) {
    stack_.push_back(json::object());
  }
  json result() { return std::move(stack_.front()); }

  void value(std::string_view n, bool& v) override { put(n, v); }
  void value(std::string_view n, int& v) override { put(n, v); }
  void value(std::string_view n, float& v) override { put(n, number(v)); }
  void value(std::string_view n, double& v) override { put(n, number(v)); }
  void value(std::string_view n, std::string& v) override { put(n, v); }
  void value(std::string_view n, Vec2& v) override { put(n, json{v.x, v.y}); }
  void value(std::string_view n, Vec3& v) override { put(n, json{v.x, v.y, v.z}); }
  void value(std::string_view n, Quat& v) override {
    Vec3 e = v.eulerAngles();
    put(n, json{e.x, e.y, e.z});
  }
  void value(std::string_view n, Color& v) override { put(n, json{v.r, v.g, v.b, v.a}); }
  void value(std::string_view n, AnimationCurve& v) override { put(n, curveToJson(v)); }
  void value(std::string_view n, TemplateRef& v) override {
    put(n, v.id.empty() ? json(nullptr) : json(v.id));
  }
  void ref(std::string_view n, RefSlot& slot) override {
    Object* t = slot.target();
    put(n, t ? json(refPath(t, relativeTo_)) : json(nullptr));
  }
  bool beginRecord(std::string_view n) override {
    names_.emplace_back(n);
    stack_.push_back(json::object());
    return true;
  }
  void endRecord() override { pop(); }
  size_t beginArray(std::string_view n, size_t size) override {
    names_.emplace_back(n);
    stack_.push_back(json::array());
    return size;
  }
  void endArray() override { pop(); }

 private:
  static json number(double v) {
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return v;
  }
  void put(std::string_view n, json v) {
    json& top = stack_.back();
    if (top.is_array())
      top.push_back(std::move(v));
    else
      top[std::string(n)] = std::move(v);
  }
  void pop() {
    json v = std::move(stack_.back());
    stack_.pop_back();
    std::string n = std::move(names_.back());
    names_.pop_back();
    put(n, std::move(v));
  }
  GameObject* relativeTo_;
  std::vector<json> stack_;
  std::vector<std::string> names_;
};

// ---- copying fields between two components of one type ----

using Captured = std::variant<bool, int, float, double, std::string, Vec2, Vec3, Quat, Color,
                              AnimationCurve, TemplateRef, Object*, size_t>;

class Capture : public Reflector {
 public:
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
    if (i_ < values_.size())
      if (auto* p = std::get_if<T>(&values_[i_])) v = *p;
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
    if (!t) return s.clear();
    auto it = remap_.find(t);
    s.assignExact(it != remap_.end() ? it->second : t);
  }
  bool beginRecord(std::string_view) override { return true; }
  void endRecord() override {}
  size_t beginArray(std::string_view, size_t size) override {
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

// ---- building object trees ----

struct Content::Impl {
  std::unordered_map<std::string, json> cache;  // parsed files by path
  std::vector<std::pair<int, Content::BuildListener>> listeners;
  int lastListener = 0;
  const BuiltObjects* current = nullptr;
  void built(const BuiltObjects& b) {
    if (b.roots.empty()) return;
    for (size_t i = 0; i < listeners.size(); ++i) listeners[i].second(b);
  }
  /// Tells the listeners, then runs `create` with the build marked as current.
  template <class F>
  void creating(const BuiltObjects& b, F&& create) {
    built(b);
    const BuiltObjects* outer = current;
    current = &b;
    create();
    current = outer;
  }
  std::vector<std::string> scenes;
  bool scenesRead = false;

  const json* read(const std::string& path, std::vector<ContentError>& errors) {
    if (auto it = cache.find(path); it != cache.end()) return &it->second;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      errors.push_back({path, "", "", "file not found"});
      return nullptr;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    return parse(path, buf.str(), errors);
  }
  const json* parse(const std::string& key, std::string_view text,
                    std::vector<ContentError>& errors) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
      errors.push_back({key, "", "", "not valid JSON"});
      return nullptr;
    }
    return &(cache[key] = std::move(j));
  }
};

namespace {
const std::unordered_set<std::string> kObjectKeys = {"name",     "tag",      "layer", "active",
                                                     "position", "rotation", "scale", "components",
                                                     "children", "template"};
const std::unordered_set<std::string> kComponentKeys = {"type", "enabled"};
constexpr int kMaxDepth = 64;
}  // namespace

class ContentBuilder {
 public:
  ContentBuilder(World& world, Content::Impl& impl, const std::string& root,
                 std::vector<ContentError>& errors)
      : world_(world), impl_(impl), root_(root), errors_(errors) {}

  struct Pending {
    Component* c;
    const json* node;
    GameObject* pathRoot;  // nullptr: paths start at the scene's roots
    std::string file;
    std::string typeName;
  };

  GameObject* node(const json& n, GameObject* parent, GameObject* pathRoot, bool templateRoot,
                   int depth) {
    std::string where = parent ? parent->path() + "/?" : "?";
    if (depth > kMaxDepth) return fail(where, "", "objects nested too deeply"), nullptr;
    if (!n.is_object()) return fail(where, "", "an object must be a JSON object"), nullptr;
    if (auto it = n.find("name"); it != n.end() && it->is_string())
      where = parent ? parent->path() + "/" + it->get<std::string>() : it->get<std::string>();
    for (auto& [k, _] : n.items())
      if (!kObjectKeys.count(k)) fail(where, k, "unknown object entry");

    GameObject* go = nullptr;
    if (auto t = n.find("template"); t != n.end()) {
      if (!t->is_string()) return fail(where, "template", "expected a template id"), nullptr;
      // The inner template's root is already listed as a root; a template built on another
      // one still resolves its own paths from its root.
      go = templ(t->get<std::string>(), parent, depth + 1, where);
      if (!go) return nullptr;
      if (templateRoot) pathRoot = go;
    } else {
      go = &world_.createObject("GameObject", parent);
      made_.push_back(go);
      if (templateRoot) pathRoot = go;
      if (!parent) roots_.push_back(go);
    }
    objectKeys(n, *go, where);

    if (auto cs = n.find("components"); cs != n.end()) {
      if (!cs->is_array()) {
        fail(where, "components", "expected an array");
      } else {
        for (auto& cn : *cs) component(cn, *go, pathRoot);
      }
    }
    if (auto ch = n.find("children"); ch != n.end()) {
      if (!ch->is_array()) {
        fail(where, "children", "expected an array");
      } else {
        for (auto& c : *ch) node(c, go, pathRoot, false, depth + 1);
      }
    }
    return go;
  }

  GameObject* templ(const std::string& id, GameObject* parent, int depth,
                    const std::string& where = {}) {
    if (id.empty() || id.find("..") != std::string::npos || id.find('/') != std::string::npos ||
        id.find('\\') != std::string::npos)
      return fail(where, "template", "not a template id: \"" + id + "\""), nullptr;
    std::string path = root_ + "/templates/" + id + ".json";
    const json* j = impl_.read(path, errors_);
    if (!j) return nullptr;
    std::string saved = file_;
    file_ = path;
    GameObject* go = node(*j, parent, nullptr, true, depth);
    file_ = saved;
    return go;
  }

  void component(const json& cn, GameObject& go, GameObject* pathRoot) {
    std::string where = go.path();
    if (!cn.is_object()) return fail(where, "components", "a component must be a JSON object");
    auto t = cn.find("type");
    if (t == cn.end() || !t->is_string())
      return fail(where, "components", "a component needs a \"type\"");
    std::string type = t->get<std::string>();
    auto c = world_.types().create(type);
    if (!c) return fail(where, type, "unknown component type");
    if (auto e = cn.find("enabled"); e != cn.end()) {
      if (e->is_boolean())
        c->enabled_ = e->get<bool>();
      else
        fail(where, type + ".enabled", "expected true or false");
    }
    Component& ref = go.attach(std::move(c), false);
    pending_.push_back({&ref, &cn, pathRoot, file_, type});
  }

  void objectKeys(const json& n, GameObject& go, const std::string& where) {
    if (auto it = n.find("name"); it != n.end()) {
      if (it->is_string())
        go.setName(it->get<std::string>());
      else
        fail(where, "name", "expected a text");
    }
    if (auto it = n.find("tag"); it != n.end()) {
      if (it->is_string())
        go.setTag(it->get<std::string>());
      else
        fail(where, "tag", "expected a text");
    }
    if (auto it = n.find("layer"); it != n.end()) {
      if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32)
        go.setLayer(it->get<int>());
      else
        fail(where, "layer", "expected a layer number 0 ... 31");
    }
    if (auto it = n.find("active"); it != n.end()) {
      if (it->is_boolean())
        go.activeSelf_ = it->get<bool>();
      else
        fail(where, "active", "expected true or false");
    }
    GameObject* p = go.parent();
    go.activeInHierarchy_ = go.activeSelf_ && (p ? p->activeInHierarchy_ : true);
    float f[4];
    size_t k = 0;
    if (vec(n, "position", f, 3, 3, k, where)) go.transform().setLocalPosition({f[0], f[1], f[2]});
    if (vec(n, "rotation", f, 3, 4, k, where))
      go.transform().setLocalRotation(k == 3 ? Quat::euler(f[0], f[1], f[2])
                                             : Quat{f[0], f[1], f[2], f[3]}.normalized());
    if (vec(n, "scale", f, 3, 3, k, where)) go.transform().setLocalScale({f[0], f[1], f[2]});
  }

  bool vec(const json& n, const char* key, float* out, size_t minN, size_t maxN, size_t& k,
           const std::string& where) {
    auto it = n.find(key);
    if (it == n.end()) return false;
    if (!readFloats(*it, out, minN, maxN, k)) {
      fail(where, key, "expected an array of " + std::to_string(minN) + " numbers");
      return false;
    }
    return true;
  }

  GameObject* resolve(std::string_view path, GameObject* pathRoot) {
    if (pathRoot) {
      if (path.empty() || path == ".") return pathRoot;
      Transform* t = pathRoot->transform().find(path);
      return t ? &t->gameObject() : nullptr;
    }
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    auto search = [&](const std::vector<GameObject*>& roots) -> GameObject* {
      for (auto* r : roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->gameObject();
      }
      return nullptr;
    };
    if (auto* g = search(roots_)) return g;
    return search(world_.roots());
  }

  /// Second pass: fields, now that every object exists for references to resolve.
  void fields() {
    for (auto& p : pending_) {
      GameObject* pathRoot = p.pathRoot;
      JsonReader reader(
          *p.node, p.file, p.c->gameObject().path(), p.typeName + ".",
          [&, pathRoot](std::string_view path) { return resolve(path, pathRoot); }, errors_);
      p.c->reflect(reader);
      reader.finish(kComponentKeys);
    }
  }

  /// Creation runs once the whole tree is built, in hierarchy order.
  bool finish() {
    fields();
    if (!errors_.empty()) {
      for (auto* r : roots_) world_.destroyNow(*r);
      roots_.clear();
      return false;
    }
    return true;
  }
  void create(std::string_view templateId = {}, std::string_view sceneName = {}) {
    impl_.creating({roots_, templateId, sceneName}, [&] { world_.createBuilt(made_); });
  }

  void fail(const std::string& where, const std::string& field, const std::string& why) {
    errors_.push_back({file_, where, field, why});
  }

  std::string file_;
  std::vector<GameObject*> roots_;

 private:
  World& world_;
  Content::Impl& impl_;
  const std::string& root_;
  std::vector<ContentError>& errors_;
  std::vector<Pending> pending_;
  std::vector<GameObject*> made_;
};

Content::Content(World& world, std::string root)
    : world_(world), root_(std::move(root)), impl_(std::make_unique<Impl>()) {}
Content::~Content() = default;

const std::vector<std::string>& Content::buildScenes() {
  if (!impl_->scenesRead) {
    impl_->scenesRead = true;
    std::vector<ContentError> errors;
    if (const json* j = impl_->read(root_ + "/build.json", errors)) {
      auto it = j->find("scenes");
      if (it != j->end() && it->is_array())
        for (auto& s : *it)
          if (s.is_string()) impl_->scenes.push_back(s.get<std::string>());
    }
    for (auto& e : errors) world_.log().error(e.describe());
  }
  return impl_->scenes;
}

int Content::buildIndexOf(std::string_view scene) {
  const auto& s = buildScenes();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == scene) return int(i);
  return -1;
}

bool Content::loadScene(std::string_view name, std::vector<ContentError>& errors) {
  std::string path = root_ + "/scenes/" + std::string(name) + ".json";
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    errors.push_back({path, "", "", "not a scene name"});
    return false;
  }
  const json* j = impl_->read(path, errors);
  if (!j) return false;
  ContentBuilder b(world_, *impl_, root_, errors);
  b.file_ = path;
  if (!j->is_object()) {
    b.fail("", "", "a scene must be a JSON object");
    return false;
  }
  for (auto& [k, _] : j->items())
    if (k != "objects" && k != "name") b.fail("", k, "unknown scene entry");
  auto objs = j->find("objects");
  if (objs == j->end() || !objs->is_array()) {
    b.fail("", "objects", "a scene needs an \"objects\" array");
    return false;
  }
  for (auto& n : *objs) b.node(n, nullptr, nullptr, false, 0);
  if (!b.finish()) return false;
  b.create({}, name);
  return true;
}

GameObject* Content::instantiateTemplate(std::string_view id, GameObject* parent,
                                         std::vector<ContentError>& errors, const Vec3* position,
                                         const Quat* rotation) {
  ContentBuilder b(world_, *impl_, root_, errors);
  b.file_ = "templates";
  GameObject* go = b.templ(std::string(id), parent, 0);
  if (!go) {
    for (auto* r : b.roots_) world_.destroyNow(*r);
    return nullptr;
  }
  if (!b.finish()) return nullptr;
  if (position) go->transform().setPosition(*position);
  if (rotation) go->transform().setRotation(*rotation);
  b.create(id);
  return go;
}

std::vector<GameObject*> Content::instantiateText(std::string_view text, std::string_view file,
                                                  GameObject* parent,
                                                  std::vector<ContentError>& errors) {
  ContentBuilder b(world_, *impl_, root_, errors);
  b.file_ = std::string(file);
  // New objects join the parent's children at the end; the ones before are not ours.
  size_t before = parent ? parent->transform().children().size() : 0;
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    b.fail("", "", "not valid JSON");
    return {};
  }
  if (j.is_array()) {
    for (auto& n : j) b.node(n, parent, nullptr, false, 0);
  } else {
    b.node(j, parent, nullptr, true, 0);
  }
  std::vector<GameObject*> made;
  if (!b.finish()) return {};
  b.create();
  if (parent) {
    const auto& children = parent->transform().children();
    for (size_t i = before; i < children.size(); ++i) made.push_back(&children[i]->gameObject());
    return made;
  }
  return b.roots_;
}

GameObject* Content::clone(GameObject& original, GameObject* parent) {
  std::unordered_map<Object*, Object*> remap;
  std::vector<std::pair<Component*, Component*>> comps;
  std::vector<GameObject*> made;
  std::function<GameObject*(GameObject&, GameObject*)> copy = [&](GameObject& src,
                                                                  GameObject* p) -> GameObject* {
    GameObject& go = world_.createObject(src.name(), p);
    made.push_back(&go);
    go.setTag(src.tag());
    go.setLayer(src.layer());
    go.activeSelf_ = src.activeSelf();
    go.activeInHierarchy_ = go.activeSelf_ && (p ? p->activeInHierarchy_ : true);
    go.transform().setLocalPosition(src.transform().localPosition());
    go.transform().setLocalRotation(src.transform().localRotation());
    go.transform().setLocalScale(src.transform().localScale());
    remap[&src] = &go;
    for (auto& c : src.components()) {
      if (c->isDestroyed()) continue;
      const std::string& name = world_.types().nameOf(*c);
      auto nc = name.empty() ? nullptr : world_.types().create(name);
      if (!nc) {
        world_.log().warning("copy of '" + src.path() + "' leaves out an unregistered component");
        continue;
      }
      nc->enabled_ = c->enabled();
      Component& ref = go.attach(std::move(nc), false);
      remap[c.get()] = &ref;
      comps.push_back({c.get(), &ref});
    }
    for (auto* ch : src.transform().children()) copy(ch->gameObject(), &go);
    return &go;
  };
  GameObject* root = copy(original, parent);
  root->transform().setPositionAndRotation(original.transform().position(),
                                           original.transform().rotation());
  for (auto& [src, dst] : comps) {
    Capture cap;
    src->reflect(cap);
    Replay rep(cap.values, remap);
    dst->reflect(rep);
  }
  std::vector<GameObject*> roots{root};
  impl_->creating({roots, {}, {}}, [&] { world_.createBuilt(made); });
  return root;
}

int Content::addBuildListener(BuildListener fn) {
  impl_->listeners.emplace_back(++impl_->lastListener, std::move(fn));
  return impl_->lastListener;
}

const BuiltObjects* Content::currentBuild() const {
  return impl_->current;
}

void Content::removeBuildListener(int id) {
  std::erase_if(impl_->listeners, [id](const auto& l) { return l.first == id; });
}

Result<std::string> Content::readField(const Component& c, std::string_view fieldPath) {
  JsonWriter w(&c.gameObject());
  const_cast<Component&>(c).reflect(w);
  json j = w.result();
  const json* cur = &j;
  while (!fieldPath.empty()) {
    size_t dot = fieldPath.find('.');
    std::string seg(fieldPath.substr(0, dot));
    fieldPath = dot == std::string_view::npos ? std::string_view{} : fieldPath.substr(dot + 1);
    if (cur->is_object()) {
      auto it = cur->find(seg);
      if (it == cur->end()) return Error{"no field \"" + seg + "\""};
      cur = &*it;
    } else if (cur->is_array()) {
      char* end = nullptr;
      unsigned long i = std::strtoul(seg.c_str(), &end, 10);
      if (seg.empty() || *end || i >= cur->size()) return Error{"no element \"" + seg + "\""};
      cur = &(*cur)[i];
    } else {
      return Error{"\"" + seg + "\" is inside a plain value"};
    }
  }
  // Texts set by code may hold invalid UTF-8; a reader still gets the value.
  return cur->dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace motorua
