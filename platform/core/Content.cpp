// The content API: scenes by name or build index, templates by id, text for tests and tools,
// copies of live objects, and reading one field back as JSON. A build either makes its whole tree
// or nothing, and tells the build listeners before any creation runs, so the networking layer
// can give a spawned object its identity and values first. Parsed files are cached: a template
// instantiated every few seconds is read from disk once.

#include "platform/core/Content.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>

#include "platform/core/ContentBuilder.h"
#include "platform/core/FieldCopy.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/World.h"

namespace motorua {

using detail::json;

const char* contentNameProblem(std::string_view name) {
  if (name.empty()) return "an empty name";
  if (name.find('\0') != std::string_view::npos) return "a NUL byte in the name";
  if (name.find('\\') != std::string_view::npos) return "a backslash in the name";
  // front() needs a non-empty string, which the first check ensures.
  if (name.front() == '/') return "an absolute path";
  // The bound is <= so that a trailing slash yields one last, empty part and is refused: "a/" has
  // size 2, the second pass starts at 2 and finds "". For "a/b" the passes see "a" and "b", then
  // start becomes 4 and the loop ends.
  for (size_t start = 0; start <= name.size();) {
    size_t end = std::min(name.find('/', start), name.size());
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return "a path that leaves its folder";
    start = end + 1;
  }
  return nullptr;
}

// Joins file, object path, field and reason with ": ", skipping an empty object path or field.
std::string ContentError::describe() const {
  std::string s = file;
  if (!objectPath.empty()) s += ": " + objectPath;
  if (!field.empty()) s += ": " + field;
  return s + ": " + reason;
}

Content::Content(World& world, std::string root)
    : world_(world), root_(std::move(root)), impl_(std::make_unique<Impl>()) {}
// Defined here because Impl is only declared in Content.h, and unique_ptr needs the complete type
// to delete it.
Content::~Content() = default;

const std::vector<std::string>& Content::buildScenes() {
  if (!impl_->scenesRead) {
    // Set before the read, so a missing or malformed build.json is logged once and the list then
    // stays empty.
    impl_->scenesRead = true;
    auto j = impl_->read(root_ + "/build.json");
    if (!j) {
      world_.log().error(j.error().describe());
    } else if (auto it = j.value()->find("scenes"); it != j.value()->end() && it->is_array()) {
      // Entries that are not strings take no index: ["a", 3, "b"] puts "b" at build index 1.
      for (auto& s : *it)
        if (s.is_string()) impl_->scenes.push_back(s.get<std::string>());
    }
  }
  return impl_->scenes;
}

int Content::buildIndexOf(std::string_view scene) {
  const auto& s = buildScenes();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == scene) return int(i);
  return -1;
}

Result<void, ContentErrors> Content::loadScene(std::string_view name) {
  std::string path = root_ + "/scenes/" + std::string(name) + ".json";
  if (contentNameProblem(name) || name.find('/') != std::string_view::npos)
    return ContentErrors{{path, "", "", "not a scene name"}};
  ContentBuilder b(world_, *impl_, root_, path);
  // Points into the parsed-file cache. Pending components keep pointers to its nodes until
  // finish() has read them, and adding further files to the map does not move them.
  const json* j = b.readFile(path);
  if (!j) return b.takeErrors();
  if (!j->is_object()) {
    b.fail("", "", "a scene must be a JSON object");
    return b.takeErrors();
  }
  // An unknown key is noted without stopping, so one attempt can report it along with the errors
  // found in the objects.
  for (auto& [k, _] : j->items())
    if (k != "objects" && k != "name") b.fail("", k, "unknown scene entry");
  auto objs = j->find("objects");
  if (objs == j->end() || !objs->is_array()) {
    b.fail("", "objects", "a scene needs an \"objects\" array");
    return b.takeErrors();
  }
  // The result of node() is not checked: a failed object leaves its reason in the builder, and
  // finish() then refuses the scene.
  for (auto& n : *objs) b.node(n, nullptr, nullptr, false, 0);
  if (!b.finish()) return b.takeErrors();
  b.create({}, name);
  return {};
}

Result<GameObject*, ContentErrors> Content::instantiateTemplate(std::string_view id,
                                                                GameObject* parent,
                                                                const Vec3* position,
                                                                const Quat* rotation) {
  ContentBuilder b(world_, *impl_, root_, "templates");
  GameObject* go = b.templ(std::string(id), parent, 0);
  if (!go) {
    b.discard();
    return b.takeErrors();
  }
  if (!b.finish()) return b.takeErrors();
  // Replaces the position that the template's JSON gave its root; a null pointer keeps that one.
  // It must come before create(), so that creation code already sees the final place.
  if (position) go->transform().setPosition(*position);
  if (rotation) go->transform().setRotation(*rotation);
  b.create(id);
  return go;
}

Result<std::vector<GameObject*>, ContentErrors> Content::instantiateText(std::string_view text,
                                                                         std::string_view file,
                                                                         GameObject* parent) {
  ContentBuilder b(world_, *impl_, root_, std::string(file));
  // New objects join the parent's children at the end; the ones before are not ours.
  size_t before = parent ? parent->transform().children().size() : 0;
  // With exceptions turned off, bad text gives a discarded value. The builder keeps pointers into
  // j, so j has to outlive finish().
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    b.fail("", "", "not valid JSON");
    return b.takeErrors();
  }
  // An array is built like a scene, with references searched from the roots; a single object is
  // built like a template, with references starting at itself.
  if (j.is_array()) {
    for (auto& n : j) b.node(n, parent, nullptr, false, 0);
  } else {
    b.node(j, parent, nullptr, true, 0);
  }
  if (!b.finish()) return b.takeErrors();
  b.create();
  if (!parent) return b.roots_;
  std::vector<GameObject*> made;
  const auto& children = parent->transform().children();
  // The builder lists only parentless objects as roots, so those under a parent are found by
  // position: with 2 children before and 4 now, indexes 2 and 3 are returned.
  for (size_t i = before; i < children.size(); ++i) made.push_back(&children[i]->gameObject());
  return made;
}

GameObject* Content::clone(GameObject& original, GameObject* parent) {
  // Maps each original object and component to its copy, so copyFields can repoint references that
  // stay inside the tree.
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
    // Worked out from the new parent, not taken from the original: an active object copied under
    // an inactive parent is inactive in the hierarchy. The recursion goes parent first, so the
    // parent's flag is already settled.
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
  // The copied local pose fits only the original's parent. An original at local x 1 under a parent
  // at x 10 stands at 11; copied to the top level it would land at 1 without this.
  root->transform().setPositionAndRotation(original.transform().position(),
                                           original.transform().rotation());
  // Waits until the whole tree exists, since a field may refer to an object copied later than its
  // own.
  for (auto& [src, dst] : comps) detail::copyFields(*src, *dst, remap);
  std::vector<GameObject*> roots{root};
  // The build record holds a reference to roots, so that vector must live until creation has run.
  impl_->creating({roots, {}, {}}, [&] { world_.createBuilt(made); });
  return root;
}

int Content::addBuildListener(BuildListener fn) {
  // Ids start at 1 and are not reused after a removal.
  impl_->listeners.emplace_back(++impl_->lastListener, std::move(fn));
  return impl_->lastListener;
}

const BuiltObjects* Content::currentBuild() const {
  // Set only once the listeners have been told, so during that call a listener sees the enclosing
  // build, or nullptr if there is none.
  return impl_->current;
}

void Content::removeBuildListener(int id) {
  std::erase_if(impl_->listeners, [id](const auto& l) { return l.first == id; });
}

Result<std::string> Content::readField(const Component& c, std::string_view fieldPath) {
  detail::JsonWriter w(&c.gameObject());
  // The cast is needed because reflect() is not const: the same function also fills fields when
  // given a reader.
  const_cast<Component&>(c).reflect(w);
  json j = w.result();
  const json* cur = &j;
  // Each pass takes one segment up to the next dot and steps into it; an empty path returns the
  // whole component.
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
      // The empty check matters because strtoul would turn "" into element 0. Trailing characters
      // as in "2x" are refused, and "-1" wraps to a huge number that fails the size test.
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
