// Building object trees. Objects and components are made first and their fields read in a second
// pass, so a reference may name any object of the build, before or after it; creation runs only
// once the whole tree has read cleanly, in hierarchy order, so no component ever sees a
// half-built tree and bad content leaves nothing behind. A template's paths resolve from its own
// root, wherever it is placed ("/..." from the top of the hierarchy it is built into); a scene's
// from the scene's roots, then the world's.

#include "platform/core/ContentBuilder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_set>

#include "platform/core/JsonReader.h"
#include "platform/core/World.h"

namespace motorua {

using detail::json;

namespace {
const std::unordered_set<std::string> kObjectKeys = {
    "name",  "tag",        "layer",    "active",   "position", "rotation",
    "scale", "components", "children", "template", "overrides"};
const std::unordered_set<std::string> kComponentKeys = {"type", "enabled"};
const std::unordered_set<std::string> kOverrideKeys = {"type", "object"};
constexpr int kMaxDepth = 64;
constexpr size_t kMaxObjects = 20000;  // the city, the largest scene, has about a thousand

// A name as an error shows it: NUL bytes and other control characters escaped.
std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out;
}
}  // namespace

void Content::Impl::built(const BuiltObjects& b) {
  if (b.roots.empty()) return;
  for (size_t i = 0; i < listeners.size(); ++i) listeners[i].second(b);
}

Result<const json*, ContentError> Content::Impl::read(const std::string& path) {
  if (auto it = cache.find(path); it != cache.end()) return &it->second;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ContentError{path, "", "", "file not found"};
  std::stringstream buf;
  buf << in.rdbuf();
  json j = json::parse(buf.str(), nullptr, false);
  if (j.is_discarded()) return ContentError{path, "", "", "not valid JSON"};
  return &(cache[path] = std::move(j));
}

const json* ContentBuilder::readFile(const std::string& path) {
  auto j = impl_.read(path);
  if (j) return j.value();
  errors_.push_back(j.error());
  return nullptr;
}

GameObject* ContentBuilder::node(const json& n, GameObject* parent, GameObject* pathRoot,
                                 bool templateRoot, int depth) {
  std::string where = parent ? parent->path() + "/?" : "?";
  if (depth > kMaxDepth) return fail(where, "", "objects nested too deeply"), nullptr;
  if (!n.is_object()) return fail(where, "", "an object must be a JSON object"), nullptr;
  if (auto it = n.find("name"); it != n.end() && it->is_string())
    where = parent ? parent->path() + "/" + it->get<std::string>() : it->get<std::string>();
  for (auto& [k, _] : n.items())
    if (!kObjectKeys.count(k)) fail(where, k, "unknown object entry");

  // Templates listed many times over multiply: a build has a ceiling, not only a depth.
  if (++nodes_ > kMaxObjects) {
    if (nodes_ == kMaxObjects + 1)
      fail(where, "", "more than " + std::to_string(kMaxObjects) + " objects in one build");
    return nullptr;
  }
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
  // Overrides come last: they change components that the template (or the entries above) made.
  if (auto os = n.find("overrides"); os != n.end()) {
    if (!os->is_array()) {
      fail(where, "overrides", "expected an array");
    } else {
      for (auto& on : *os) override(on, *go, pathRoot);
    }
  }
  return go;
}

GameObject* ContentBuilder::templ(const std::string& id, GameObject* parent, int depth,
                                  const std::string& where) {
  if (contentNameProblem(id) || id.find('/') != std::string::npos)
    return fail(where, "template", "not a template id: \"" + printable(id) + "\""), nullptr;
  // A template inside itself would build for ever; the chain says where the loop closes.
  if (std::find(chain_.begin(), chain_.end(), id) != chain_.end()) {
    std::string loop;
    for (auto& t : chain_) loop += t + " -> ";
    return fail(where, "template", "a template inside itself: " + loop + id), nullptr;
  }
  std::string path = root_ + "/templates/" + id + ".json";
  const json* j = readFile(path);
  if (!j) return nullptr;
  std::string saved = file_;
  file_ = path;
  chain_.push_back(id);
  GameObject* go = node(*j, parent, nullptr, true, depth);
  chain_.pop_back();
  file_ = saved;
  return go;
}

void ContentBuilder::component(const json& cn, GameObject& go, GameObject* pathRoot) {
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

void ContentBuilder::override(const json& on, GameObject& go, GameObject* pathRoot) {
  std::string where = go.path();
  if (!on.is_object()) return fail(where, "overrides", "an override must be a JSON object");
  GameObject* target = &go;
  if (auto o = on.find("object"); o != on.end()) {
    if (!o->is_string()) return fail(where, "overrides", "\"object\" must be a path");
    std::string path = o->get<std::string>();
    if (!path.empty() && path != ".") {
      Transform* found = go.transform().find(path);
      if (!found) return fail(where, "overrides", "no object \"" + printable(path) + "\"");
      target = &found->gameObject();
    }
  }
  // An object's own tag, for a template built on another that must not share what is keyed
  // by it (stored choices, lookups).
  if (auto tag = on.find("tag"); tag != on.end()) {
    for (auto& [k, _] : on.items())
      if (k != "object" && k != "tag")
        fail(target->path(), "overrides", "a tag override takes \"object\" and \"tag\" only");
    if (!tag->is_string()) return fail(target->path(), "overrides", "\"tag\" must be a text");
    target->setTag(tag->get<std::string>());
    return;
  }
  auto t = on.find("type");
  if (t == on.end() || !t->is_string())
    return fail(where, "overrides", "an override needs the \"type\" it changes");
  std::string type = t->get<std::string>();
  for (auto& c : target->components())
    if (world_.types().nameOf(*c) == type) {
      pending_.push_back({c.get(), &on, pathRoot, file_, type, true});
      return;
    }
  fail(target->path(), "overrides", "no " + printable(type) + " component to override");
}

void ContentBuilder::objectKeys(const json& n, GameObject& go, const std::string& where) {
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
  // A template's objects are built before the entry that places it says "active": false, so
  // the whole subtree follows, not the root alone.
  std::function<void(GameObject&)> settle = [&](GameObject& g) {
    GameObject* p = g.parent();
    g.activeInHierarchy_ = g.activeSelf_ && (p ? p->activeInHierarchy_ : true);
    for (Transform* ch : g.transform().children()) settle(ch->gameObject());
  };
  settle(go);
  if (auto f = vec(n, "position", 3, 3, where))
    go.transform().setLocalPosition({f->v[0], f->v[1], f->v[2]});
  if (auto f = vec(n, "rotation", 3, 4, where)) {
    const float* a = f->v;
    go.transform().setLocalRotation(f->n == 3 ? Quat::euler(a[0], a[1], a[2])
                                              : Quat{a[0], a[1], a[2], a[3]}.normalized());
  }
  if (auto f = vec(n, "scale", 3, 3, where))
    go.transform().setLocalScale({f->v[0], f->v[1], f->v[2]});
}

std::optional<detail::Floats> ContentBuilder::vec(const json& n, const char* key, std::size_t minN,
                                                  std::size_t maxN, const std::string& where) {
  auto it = n.find(key);
  if (it == n.end()) return std::nullopt;
  auto f = detail::readFloats(*it, minN, maxN);
  if (!f) fail(where, key, "expected an array of " + std::to_string(minN) + " numbers");
  return f;
}

GameObject* ContentBuilder::resolve(std::string_view path, GameObject* pathRoot) {
  if (pathRoot) {
    if (path.empty() || path == ".") return pathRoot;
    // "/A/B" starts at the top of the hierarchy being built, so a template nested in another
    // (a bike's driving controls) can reach the objects of the one it sits in.
    if (path.starts_with('/')) {
      GameObject* top = pathRoot;
      while (top->parent()) top = top->parent();
      Transform* t = top->transform().find(path.substr(1));
      return t ? &t->gameObject() : nullptr;
    }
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

void ContentBuilder::fields() {
  for (auto& p : pending_) {
    GameObject* pathRoot = p.pathRoot;
    detail::JsonReader reader(
        *p.node, p.file, p.c->gameObject().path(), p.typeName + ".",
        [&, pathRoot](std::string_view path) { return resolve(path, pathRoot); });
    p.c->reflect(reader);
    for (auto& e : reader.finish(p.isOverride ? kOverrideKeys : kComponentKeys))
      errors_.push_back(std::move(e));
  }
}

bool ContentBuilder::finish() {
  fields();
  if (errors_.empty()) return true;
  discard();
  return false;
}

void ContentBuilder::discard() {
  World::Teardown teardown(world_);
  for (auto* r : roots_) world_.destroyNow(*r);
  roots_.clear();
}

void ContentBuilder::create(std::string_view templateId, std::string_view sceneName) {
  impl_.creating({roots_, templateId, sceneName}, [&] { world_.createBuilt(made_); });
}

void ContentBuilder::fail(const std::string& where, const std::string& field,
                          const std::string& why) {
  errors_.push_back({file_, where, field, why});
}

}  // namespace motorua
