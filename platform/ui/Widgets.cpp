/*
 * Holds the state changes and layout arithmetic of the UI components, and raises their bound
 * events. Pointer handlers and scripted actions end in small setters that bring the input into
 * range, store it and only then invoke the event, so a listener already reads the new value.
 * Components reach the shared Ui through their world: it learns of canvases as they are enabled or
 * disabled, holds the keyboard focus and supplies the screen rectangles that sliders and scroll
 * views measure with. The two vertical layouts write child rectangles directly, in child order.
 */
#include <cmath>

#include "platform/math/Scalar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Ui.h"
#include "platform/ui/VerticalLayout.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace motorua {

// ---- Canvas ----

void Canvas::onEnable() {
  // The first canvas enabled in a world creates its Ui.
  world().systemOrAdd<Ui>().canvasEnabled(*this);
}

void Canvas::onDisable() {
  // Looks the system up without adding it, so disabling a canvas does not create a Ui just to
  // leave it.
  if (auto* ui = world().system<Ui>()) ui->canvasDisabled(*this);
}

// ---- Selectable, Button ----

Ui& Selectable::ui() const {
  return world().systemOrAdd<Ui>();
}

void Selectable::onDisable() {
  // The release comes later, from the dispatch, and that is what sets a held button's pressed_
  // back to false. Subclasses that override onDisable have to call this one.
  if (auto* u = world().system<Ui>()) u->cancelHeld(*this);
}

void Button::onPointerDown(const PointerEvent&) {
  // Set before the event, so a listener that asks pressed() gets the new state.
  pressed_ = true;
  onPress.invoke(world(), this);
}

void Button::onPointerUp(const PointerEvent&) {
  pressed_ = false;
  onRelease.invoke(world(), this);
}

void Button::onPointerClick(const PointerEvent&) {
  onClick.invoke(world(), this);
}

// ---- Slider ----

void Slider::reflect(Reflector& r) {
  Selectable::reflect(r);
  r.field("minValue", minValue);
  r.field("maxValue", maxValue);
  r.field("wholeNumbers", wholeNumbers);
  r.field("value", value_);
  r.field("onValueChanged", onValueChanged);
}

float Slider::constrain(float v) const {
  // Clamps first, then rounds. In the default rounding mode nearbyint takes halves to the even
  // number, so 2.5 becomes 2 and 3.5 becomes 4.
  v = clamp(v, minValue, maxValue);
  return wholeNumbers ? std::nearbyint(v) : v;
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero, so it reads as 0.
  return maxValue != minValue ? clamp01((value_ - minValue) / (maxValue - minValue)) : 0.0f;
}

void Slider::setNormalizedValue(float t) {
  setValue(minValue + (maxValue - minValue) * clamp01(t));
}

void Slider::set(float v, bool notify) {
  v = constrain(v);
  // Compared after constraining: dragging on past the end of the slider raises no further events.
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged.invoke(world(), this, v);
}

void Slider::dragTo(const PointerEvent& e) {
  auto r = ui().screenRect(gameObject());
  if (!r || r->size().x <= 0) return;
  // Maps the pointer's x linearly over the element's width. With a rect from 100 to 300 and the
  // pointer at 250, t is 0.75, which a -80 to 0 slider turns into -20.
  setNormalizedValue((e.position.x - r->min.x) / r->size().x);
}

// ---- Toggle ----

void Toggle::set(bool on, bool notify) {
  // Setting the current state is silent, which also ends the recursion when a listener sets the
  // same value again.
  if (on == isOn_) return;
  isOn_ = on;
  if (notify) onValueChanged.invoke(world(), this, on);
}

// ---- Dropdown ----

const std::string& Dropdown::selectedText() const {
  static const std::string none;
  // value_ is a valid index whenever there are options; the setters keep it so through constrain.
  // The static empty string gives the reference something lasting to point to.
  return options_.empty() ? none : options_[static_cast<size_t>(value_)];
}

int Dropdown::constrain(int index) const {
  // Without options the upper bound below would be -1, so 0 stands for no selection.
  if (options_.empty()) return 0;
  return clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::showCaption() {
  if (Text* caption = captionText.get()) caption->text = selectedText();
}

void Dropdown::clearOptions() {
  options_.clear();
  value_ = 0;
  showCaption();
}

void Dropdown::addOptions(const std::vector<std::string>& more) {
  options_.insert(options_.end(), more.begin(), more.end());
  value_ = constrain(value_);
  showCaption();
}

void Dropdown::setValue(int index) {
  // Selecting from code updates the caption but raises no event; choose is the path that notifies.
  value_ = constrain(index);
  showCaption();
}

void Dropdown::choose(int index) {
  // Closes the list before the comparison, so picking the entry that is already selected still
  // closes it.
  expanded_ = false;
  index = constrain(index);
  if (index == value_) return;
  value_ = index;
  showCaption();
  onValueChanged.invoke(world(), this, index);
}

void Dropdown::onDisable() {
  expanded_ = false;
  Selectable::onDisable();
}

// ---- InputField ----

namespace {
bool isContinuation(char c) {
  // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a code point.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
/// `t` cut after `limit` code points.
std::string limited(std::string t, int limit) {
  // Zero or a negative limit means unlimited.
  if (limit <= 0) return t;
  int count = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (isContinuation(t[i])) continue;
    // Cuts at the first byte of the code point after the limit, so no character is split. For
    // "Tráfego" with limit 3, the á takes bytes 2 and 3 and the cut falls at byte 4, before the f.
    if (count++ == limit) {
      t.resize(i);
      break;
    }
  }
  return t;
}
}  // namespace

void InputField::show() {
  // The label carries three bytes more than text_, so read the field's value from text_ and not
  // from the label.
  if (Text* label = textComponent.get()) label->text = text_ + "\xE2\x80\x8B";  // U+200B
}

void InputField::set(std::string t, bool notify) {
  t = limited(std::move(t), characterLimit);
  // Compared after the cut, so typing into a full field changes nothing and raises no event.
  if (t == text_) return;
  text_ = std::move(t);
  show();
  if (notify) onValueChanged.invoke(world(), this, text_);
}

void InputField::type(std::string_view utf8) {
  set(text_ + std::string(utf8), true);
}

void InputField::backspace() {
  if (text_.empty()) return;
  std::string t = text_;
  while (!t.empty() && isContinuation(t.back())) t.pop_back();
  // The loop before this drops the continuation bytes and this drops the lead byte, so an á goes
  // as a whole.
  if (!t.empty()) t.pop_back();
  set(std::move(t), true);
}

void InputField::endEdit() {
  focused_ = false;
  // Focus is cleared before the event, so a listener sees the field unfocused and can move the
  // focus elsewhere.
  if (auto* u = world().system<Ui>(); u && u->focused() == this) u->focused_.reset();
  onEndEdit.invoke(world(), this, text_);
}

void InputField::onPointerClick(const PointerEvent&) {
  ui().focus(this);
}

void InputField::onDisable() {
  // Losing focus by being hidden is not the user ending the edit.
  if (focused_) {
    focused_ = false;
    if (auto* u = world().system<Ui>(); u && u->focused() == this) u->focused_.reset();
  }
  Selectable::onDisable();
}

// ---- ScrollView ----

float ScrollView::range(float* scale) const {
  RectTransform* c = content.get();
  if (!c) return 0;
  Ui& ui = world().systemOrAdd<Ui>();
  float s = 1;
  auto view = ui.screenRect(gameObject(), &s);
  auto inner = ui.screenRect(c->gameObject());
  if (!view || !inner || s <= 0) return 0;
  if (scale) *scale = s;
  // The height that does not fit, in reference pixels. At scale 2, content 1200 screen pixels tall
  // in a view of 400 gives 400. Content that fits gives 0. The scale is written only when both
  // rects are known.
  return std::fmax(0.0f, (inner->size().y - view->size().y) / s);
}

void ScrollView::apply() {
  // Position 1 is offset 0 and position 0 is the full range: with a range of 400, position 0.25
  // gives an offset of 300.
  if (RectTransform* c = content.get()) c->anchoredPosition.y = (1 - position_) * range(nullptr);
}

void ScrollView::setVerticalNormalizedPosition(float v) {
  v = clamp01(v);
  bool changed = v != position_;
  position_ = v;
  // Applied even when the position is unchanged, because the range may have changed with the
  // content.
  apply();
  if (changed) onValueChanged.invoke(world(), this, v);
}

void ScrollView::scrollBy(float screenDy) {
  float s = 1;
  float r = range(&s);
  if (r <= 0) return;
  // Dividing by the scale and then the range turns screen pixels into a share of the scroll. With
  // scale 2 and range 400, a drag of 80 pixels lowers the position by 0.1.
  setVerticalNormalizedPosition(position_ - screenDy / s / r);
}

// ---- VerticalLayoutGroup ----

void VerticalLayoutGroup::layout() {
  float y = padding;
  GameObject& self = gameObject();
  for (int i = 0; i < self.childCount(); ++i) {
    GameObject& c = self.child(i);
    auto* rt = c.getComponent<RectTransform>();
    if (!c.activeSelf() || !rt) continue;
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    // The anchors span the full width, so this is a difference from the parent's width: padding 8
    // makes the child 16 narrower.
    rt->sizeDelta.x = -2 * padding;
    rt->anchoredPosition = {0, -y};
    // Reads the child's own height, which layout leaves alone. With the defaults and two children
    // 30 tall, the tops lie at 8 and 44.
    y += rt->sizeDelta.y + spacing;
  }
}

// ---- ColorPicker ----

void ColorPicker::pick(Color c) {
  if (c == color_) return;
  color_ = c;
  onColorChanged.invoke(world(), this, c);
}

// ---- VerticalLayout ----

void VerticalLayout::arrange() {
  float y = 0;
  bool any = false;
  GameObject& self = gameObject();
  for (int i = 0; i < self.childCount(); ++i) {
    GameObject& c = self.child(i);
    if (c.isDestroyed() || !c.activeSelf()) continue;
    auto* rt = c.getComponent<RectTransform>();
    if (!rt) continue;
    // Spacing goes only between placed children, so skipped ones leave no gap. Two rows of 30 with
    // spacing 4 add up to 64.
    if (any) y += spacing;
    // Equal vertical anchors make sizeDelta.y the child's actual height, which the sum below
    // relies on.
    rt->anchorMin.y = rt->anchorMax.y = 1;
    rt->pivot.y = 1;
    rt->anchoredPosition.y = -y;
    y += rt->sizeDelta.y;
    any = true;
  }
  // With no rows to place, the height becomes 0.
  if (auto* own = self.getComponent<RectTransform>()) own->sizeDelta.y = y;
}

}  // namespace motorua
