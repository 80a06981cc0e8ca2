/*
 * Routes pointers, typed text and queued scripted actions to UI widgets, once per Input stage. A
 * press is resolved to one object, and a capture records which of its handlers took it; later
 * moves and the release go to those handlers wherever the pointer is. Hiding or disabling a held
 * element only marks its capture, and onStage delivers the release before it reads new input.
 * Scripted calls check their path at once but act later, after the device pointers and before the
 * keyboard.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Slider.h"

namespace motorua {

namespace {

// Component and PointerHandler are separate bases of a widget, so it takes a dynamic_cast to cross
// from one to the other. Null means destroyed or not a handler.
PointerHandler* asHandler(Component& c) {
  return c.isDestroyed() ? nullptr : dynamic_cast<PointerHandler*>(&c);
}

bool hasHandler(const GameObject& go) {
  for (auto& c : go.components())
    if (asHandler(*c)) return true;
  return false;
}

// A handler counts even when disabled or not interactable, so such a button still blocks what lies
// behind it; down then finds no taker and drops the press. A Graphic counts only while enabled
// with raycastTarget set.
bool isRaycastTarget(const GameObject& go) {
  for (auto& c : go.components()) {
    if (asHandler(*c)) return true;
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->enabled())
      return true;
  }
  return false;
}

const Canvas* enabledCanvas(const GameObject& go) {
  for (auto& c : go.components())
    if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled() && !cv->isDestroyed())
      return cv;
  return nullptr;
}

/// True when an enabled canvas sits above `go`, which makes a canvas on `go` a nested one.
bool underCanvas(const GameObject& go) {
  for (GameObject* p = go.parent(); p; p = p->parent())
    if (enabledCanvas(*p)) return true;
  return false;
}

}  // namespace

Ui::Ui(World& world) : world_(world), input_(world.systemOrAdd<Input>()) {
  captures_.reserve(16);
  actions_.reserve(16);
  running_.reserve(16);
}

// ---- canvases and layout ----

void Ui::canvasEnabled(Canvas& c) {
  for (auto& e : entries_)
    if (e.canvas == &c) return;
  entries_.push_back({&c, ++canvasSeq_});
}

// sorted_ is purged too, since it holds raw pointers and is otherwise rebuilt only by the next
// sortCanvases.
void Ui::canvasDisabled(Canvas& c) {
  std::erase_if(entries_, [&](const CanvasEntry& e) { return e.canvas == &c; });
  std::erase(sorted_, &c);
}

void Ui::sortCanvases() {
  // Sort orders may change at run time; ties draw in the order the canvases were enabled.
  std::sort(entries_.begin(), entries_.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
    if (a.canvas->sortOrder != b.canvas->sortOrder)
      return a.canvas->sortOrder < b.canvas->sortOrder;
    // std::sort is not stable, so equal sort orders need the sequence number to keep a fixed
    // order.
    return a.seq < b.seq;
  });
  sorted_.clear();
  // A nested canvas is left out because hitWalk reaches it as a child of the outer one.
  for (auto& e : entries_)
    if (!underCanvas(e.canvas->gameObject())) sorted_.push_back(e.canvas);
}

// The result refers to sorted_, which the next sort, hit test or canvasDisabled changes.
const std::vector<Canvas*>& Ui::canvases() {
  sortCanvases();
  return sorted_;
}

float Canvas::scaleFor(Vec2 screen) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1;
  // Blending in log space keeps the scale symmetric between wide and tall screens.
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  // A 2560 x 720 screen against a 1280 x 720 reference gives w = 1 and h = 0; a match of 0.5
  // blends them to 0.5, a scale of about 1.41.
  return std::exp2(w + (h - w) * clamp01(matchWidthOrHeight));
}

// Fails when no enabled screen-space canvas is found at or above the object; scale is written only
// on success, so a caller's default survives a failure.
Result<ScreenRect> Ui::screenRect(const GameObject& go, float* scale) const {
  float s = 1;
  ScreenRect r;
  // Walks up to the root canvas, then places each element inside its parent on the way back.
  auto place = [&](auto& self, const GameObject& g) -> bool {
    GameObject* p = g.parent();
    // Once an ancestor is placed, r holds the parent's rect. An element without a RectTransform
    // keeps that rect, and a canvas on it is ignored as nested.
    if (p && self(self, *p)) {
      if (auto* rt = g.getComponent<RectTransform>()) r = rt->place(r, s);
      return true;
    }
    const Canvas* c = enabledCanvas(g);
    if (!c || c->worldSpace) return false;
    r = {{0, 0}, screenSize()};
    s = c->scaleFor(screenSize());
    return true;
  };
  if (!place(place, go)) return Error{"'" + go.path() + "' is not under a screen-space canvas"};
  if (scale) *scale = s;
  return r;
}

void Ui::centerAt(RectTransform& rt, Vec2 p) const {
  float s = 1;
  auto r = screenRect(rt.gameObject(), &s);
  if (!r || s <= 0) return;
  // The shift is in screen pixels and anchoredPosition in reference pixels: at scale 2, moving 100
  // pixels adds 50.
  rt.anchoredPosition += (p - r->center()) / s;
}

// ---- hit testing ----

void Ui::hitWalk(GameObject& go, const ScreenRect& rect, float scale, Vec2 p, GameObject*& hit) {
  if (!go.activeInHierarchy() || go.isDestroyed()) return;
  if (rect.contains(p) && isRaycastTarget(go)) hit = &go;  // later in draw order is on top
  for (auto* ch : go.transform().children()) {
    GameObject& child = ch->gameObject();
    auto* rt = child.getComponent<RectTransform>();
    // Children are walked even when the point is outside this rect, since a child may extend
    // beyond its parent.
    hitWalk(child, rt ? rt->place(rect, scale) : rect, scale, p, hit);
  }
}

GameObject* Ui::handlerObject(GameObject* hit) const {
  for (GameObject* g = hit; g; g = g->parent())
    if (hasHandler(*g)) return g;
  return nullptr;
}

GameObject* Ui::hitTest(Vec2 p) {
  sortCanvases();
  GameObject* hit = nullptr;
  for (Canvas* c : sorted_) {
    if (c->worldSpace || !c->gameObject().activeInHierarchy()) continue;
    GameObject* top = nullptr;
    hitWalk(c->gameObject(), {{0, 0}, screenSize()}, c->scaleFor(screenSize()), p, top);
    // Canvases come in ascending sort order, so the last one hit is the topmost.
    if (top) hit = top;
  }
  // A hit on a button's label climbs to the button. A hit with no handler above it yields null,
  // yet it has still hidden whatever was below.
  return handlerObject(hit);
}

// ---- pointer dispatch ----

bool Ui::down(int pointerId, Vec2 p, GameObject* target) {
  // A pointer holds one capture at a time, so a second down with the same id first releases the
  // old one, without a click.
  for (size_t i = 0; i < captures_.size(); ++i)
    if (captures_[i].pointerId == pointerId) releaseCapture(i, p, false);
  // Pressing anything but the focused field, empty space included, ends its edit.
  if (auto* f = focused(); f && (!target || &f->gameObject() != target)) focus(nullptr);
  if (!target) return false;
  Capture cap{pointerId, Ref<GameObject>(target), {}, p, p, false};
  for (auto& c : target->components())
    if (auto* h = asHandler(*c); h && c->isActiveAndEnabled() && h->acceptsPointer())
      cap.handlers.push_back(Ref<Component>(c.get()));
  if (cap.handlers.empty()) return false;
  // The capture is stored before the handlers run, so one that hides its own element can still
  // have it marked for cancelling. The loop below uses the local copy.
  captures_.push_back(cap);
  PointerEvent e{pointerId, p, {}, p};
  for (auto& ref : cap.handlers) {
    Component* c = ref.get();
    // An earlier handler may have hidden the element.
    if (!c || !c->isActiveAndEnabled()) continue;
    world_.guarded("onPointerDown", c, [&] { asHandler(*c)->onPointerDown(e); });
  }
  return true;
}

void Ui::move(int pointerId, Vec2 p) {
  for (auto& cap : captures_) {
    if (cap.pointerId != pointerId || cap.cancel) continue;
    PointerEvent e{pointerId, p, p - cap.lastPosition, cap.pressPosition};
    cap.lastPosition = p;
    // Handlers cannot end a capture from here: releases only happen in this dispatcher.
    for (auto& ref : cap.handlers) {
      Component* c = ref.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      world_.guarded("onPointerDrag", c, [&] { asHandler(*c)->onPointerDrag(e); });
    }
    return;
  }
}

void Ui::up(int pointerId, Vec2 p, bool canClick, bool scripted) {
  for (size_t i = 0; i < captures_.size(); ++i) {
    if (captures_[i].pointerId != pointerId) continue;
    // The hit test runs before the release, so an onPointerUp that hides the element does not
    // change the answer. Scripted clicks skip the test and work on covered elements.
    bool click = canClick && (scripted || hitTest(p) == captures_[i].object.get());
    releaseCapture(i, p, click);
    return;
  }
}

void Ui::releaseCapture(size_t index, Vec2 p, bool click) {
  // The capture is taken out before any handler runs, so code called from a handler cannot release
  // it a second time.
  Capture cap = std::move(captures_[index]);
  captures_.erase(captures_.begin() + static_cast<long>(index));
  PointerEvent e{cap.pointerId, p, p - cap.lastPosition, cap.pressPosition};
  // The release reaches every handler that took the press, even a hidden or disabled one.
  for (auto& ref : cap.handlers) {
    Component* c = ref.get();
    if (!c || c->isDestroyed()) continue;
    world_.guarded("onPointerUp", c, [&] { asHandler(*c)->onPointerUp(e); });
  }
  if (!click) return;
  for (auto& ref : cap.handlers) {
    Component* c = ref.get();
    // Checked again because an onPointerUp above may have disabled the widget.
    if (!c || !c->isActiveAndEnabled() || !asHandler(*c)->acceptsPointer()) continue;
    world_.guarded("onPointerClick", c, [&] { asHandler(*c)->onPointerClick(e); });
  }
}

// Only sets a flag: erasing here could invalidate the loop in move, whose handlers may be what
// disabled the component.
void Ui::cancelHeld(const Component& c) {
  for (auto& cap : captures_)
    for (auto& h : cap.handlers)
      if (h.get() == &c) cap.cancel = true;
}

void Ui::onActiveChanged(GameObject& go, bool active) {
  if (active) return;
  // The flag lasts, so an object hidden and shown again between two stages still gets its release.
  // A hidden ancestor is caught by the activeInHierarchy test in onStage.
  for (auto& cap : captures_)
    if (cap.object.get() == &go) cap.cancel = true;
}

// ---- focus ----

InputField* Ui::focused() const {
  InputField* f = focused_.get();
  return f && !f->isDestroyed() ? f : nullptr;
}

void Ui::focus(InputField* field) {
  InputField* old = focused();
  if (old == field) return;
  // Changed before the old field's endEdit, so code reached from there already sees the new focus.
  focused_ = field;
  if (old) old->endEdit();
  if (field) field->focused_ = true;
}

// ---- scripted actions ----

Result<GameObject*> Ui::resolve(std::string_view path) const {
  GameObject* go = world_.find(path);
  if (!go) return Error{"no active object at '" + std::string(path) + "'"};
  return go;
}

// Reports a wrong path or widget type to the caller at once. Whether the widget is usable is left
// to runAction, as that can change before the action runs.
template <class W>
Result<void> Ui::queueFor(std::string_view path, const char* widget, Action a) {
  auto go = resolve(path);
  if (!go) return Error{go.error()};
  if (!(*go)->template getComponent<W>())
    return Error{"'" + std::string(path) + "' has no " + widget};
  a.object = *go;
  actions_.push_back(std::move(a));
  return {};
}

Result<void> Ui::press(std::string_view path) {
  auto go = resolve(path);
  if (!go) return Error{go.error()};
  if (!handlerObject(*go)) return Error{"'" + std::string(path) + "' takes no pointer"};
  actions_.push_back({ActionKind::Press, *go});
  return {};
}

// Whether the object is held is not known until the action runs, so a mismatch is logged there
// instead of returned here.
Result<void> Ui::release(std::string_view path) {
  auto go = resolve(path);
  if (!go) return Error{go.error()};
  actions_.push_back({ActionKind::Release, *go});
  return {};
}

Result<void> Ui::click(std::string_view path) {
  auto go = resolve(path);
  if (!go) return Error{go.error()};
  if (!handlerObject(*go)) return Error{"'" + std::string(path) + "' takes no pointer"};
  actions_.push_back({ActionKind::Click, *go});
  return {};
}

Result<void> Ui::choose(std::string_view path, int index) {
  Action a{ActionKind::Choose, {}};
  a.i = index;
  return queueFor<Dropdown>(path, "Dropdown", std::move(a));
}

Result<void> Ui::slide(std::string_view path, float value) {
  Action a{ActionKind::Slide, {}};
  a.f = value;
  return queueFor<Slider>(path, "Slider", std::move(a));
}

Result<void> Ui::type(std::string_view path, std::string text) {
  Action a{ActionKind::Type, {}};
  a.s = std::move(text);
  return queueFor<InputField>(path, "InputField", std::move(a));
}

Result<void> Ui::endEdit(std::string_view path) {
  return queueFor<InputField>(path, "InputField", {ActionKind::EndEdit, {}});
}

Result<void> Ui::pickColor(std::string_view path, Color c) {
  Action a{ActionKind::PickColor, {}};
  a.c = c;
  return queueFor<ColorPicker>(path, "ColorPicker", std::move(a));
}

void Ui::runAction(Action& a) {
  GameObject* go = a.object.get();
  // Hidden or destroyed since the call: a user could not have reached it.
  if (!go || go->isDestroyed() || !go->activeInHierarchy()) return;
  auto centre = [&] {
    auto r = screenRect(*go);
    return r ? r->center() : Vec2{};
  };
  // These actions call the widget directly and bypass the checks in down, so they need their own.
  auto usable = [](const Selectable* s) { return s && s->isActiveAndEnabled() && s->interactable; };
  switch (a.kind) {
    case ActionKind::Press:
      // Each scripted press takes a fresh id, counting down from kScriptPointerBase, so several
      // can be held at once and Release can tell them from device pointers.
      down(nextScriptPointer_--, centre(), handlerObject(go));
      return;
    case ActionKind::Release: {
      // Resolved as for Press, so releasing a label finds the capture held by its button. The
      // release also clicks.
      GameObject* target = handlerObject(go);
      for (size_t i = 0; i < captures_.size(); ++i)
        if (captures_[i].pointerId <= kScriptPointerBase && captures_[i].object.get() == target)
          return releaseCapture(i, centre(), true);
      world_.log().warning("ui: release of '" + go->path() + "', which is not pressed");
      return;
    }
    case ActionKind::Click: {
      int id = nextScriptPointer_--;
      if (down(id, centre(), handlerObject(go))) up(id, centre(), true, true);
      return;
    }
    case ActionKind::Choose:
      if (auto* d = go->getComponent<Dropdown>(); usable(d))
        world_.guarded("choose", d, [&] { d->choose(a.i); });
      return;
    case ActionKind::Slide:
      if (auto* s = go->getComponent<Slider>(); usable(s))
        world_.guarded("slide", s, [&] { s->setValue(a.f); });
      return;
    case ActionKind::Type:
      if (auto* f = go->getComponent<InputField>(); usable(f))
        world_.guarded("type", f, [&] {
          // Focusing first ends the edit in the previous field before this text goes in.
          focus(f);
          f->type(a.s);
        });
      return;
    case ActionKind::EndEdit:
      if (auto* f = go->getComponent<InputField>(); usable(f))
        world_.guarded("endEdit", f, [&] { f->endEdit(); });
      return;
    case ActionKind::PickColor:
      if (auto* c = go->getComponent<ColorPicker>(); usable(c))
        world_.guarded("pickColor", c, [&] { c->pick(a.c); });
      return;
  }
}

// ---- the input stage ----

void Ui::onStage(Stage s) {
  if (s != Stage::Input) return;
  // Held elements that were hidden or disabled get their release first.
  for (size_t i = 0; i < captures_.size();) {
    Capture& cap = captures_[i];
    GameObject* go = cap.object.get();
    bool gone = cap.cancel || !go || go->isDestroyed() || !go->activeInHierarchy();
    for (auto& h : cap.handlers)
      if (Component* c = h.get(); c && !c->isActiveAndEnabled()) gone = true;
    // releaseCapture erases entry i and the next one moves into its place, so i advances only when
    // the capture stays.
    if (gone)
      releaseCapture(i, cap.lastPosition, false);
    else
      ++i;
  }
  for (const PointerChange& c : input_.pointerChanges()) {
    switch (c.kind) {
      case PointerChange::Kind::Down:
        down(c.pointerId, c.position, hitTest(c.position));
        break;
      case PointerChange::Kind::Move:
        move(c.pointerId, c.position);
        break;
      case PointerChange::Kind::Up:
        up(c.pointerId, c.position, true, false);
        break;
      case PointerChange::Kind::Cancel:
        up(c.pointerId, c.position, false, false);
        break;
    }
  }
  // Actions queued by a handler during this loop land in the emptied actions_ and wait for the
  // next Input stage, leaving running_ undisturbed.
  running_.swap(actions_);
  for (Action& a : running_) runAction(a);
  running_.clear();
  // Read after pointers and actions, so a field focused in this stage already gets the keys. Typed
  // text goes in before Backspace, and Enter comes last.
  if (InputField* f = focused()) {
    if (!typed_.empty()) world_.guarded("type", f, [&] { f->type(typed_); });
    if (input_.wentDown(Key::Backspace)) world_.guarded("backspace", f, [&] { f->backspace(); });
    if (input_.wentDown(Key::Enter)) world_.guarded("endEdit", f, [&] { f->endEdit(); });
  }
  // Cleared even with no field focused, so old typing does not appear in a field focused later.
  typed_.clear();
  // Ids restart only when nothing is held, so a held scripted press never shares its id with a new
  // one.
  if (captures_.empty()) nextScriptPointer_ = kScriptPointerBase;
}

}  // namespace motorua
