#pragma once
// A World with the UI model and helpers that build canvases and widgets in code: the UI
// fixture of the platform's widget tests and of the game's HUD tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiTypes.h"

namespace motorua::test {

/// A game-side pointer handler (like a hold button) that journals what it receives.
class PointerProbe : public Component, public PointerHandler {
 public:
  std::vector<std::string>* journal = nullptr;
  void onPointerDown(const PointerEvent&) override { note("down"); }
  void onPointerUp(const PointerEvent&) override { note("up"); }
  void onPointerClick(const PointerEvent&) override { note("click"); }
  void note(const char* what) {
    if (journal) journal->push_back(gameObject().name() + "." + what);
  }
};

/// Where an element sits in its parent; by default centred, 100 x 100.
struct Placement {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 position{};
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  /// Centred at `centre` in screen pixels from the bottom left (the canvas scale is 1 at
  /// 1280 x 720).
  static Placement screen(Vec2 centre, Vec2 size = {100, 100}) {
    return {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .position = centre, .size = size};
  }
};

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() { registerUiTypes(world.types()); }

  GameObject& makeCanvas(const std::string& name, int sortOrder = 0) {
    GameObject& go = world.createObject(name);
    go.addComponent<Canvas>().sortOrder = sortOrder;
    return go;
  }
  GameObject& element(GameObject& parent, const std::string& name, const Placement& p) {
    GameObject& go = world.createObject(name, &parent);
    auto& rt = go.addComponent<RectTransform>();
    rt.anchorMin = p.anchorMin;
    rt.anchorMax = p.anchorMax;
    rt.anchoredPosition = p.position;
    rt.sizeDelta = p.size;
    rt.pivot = p.pivot;
    return go;
  }
  /// An element that pointers hit: it draws an image.
  GameObject& image(GameObject& parent, const std::string& name, const Placement& p) {
    GameObject& go = element(parent, name, p);
    go.addComponent<Image>();
    return go;
  }
  /// A button whose press, release and click are journalled as "<name>.press" ...
  Button& button(GameObject& parent, const std::string& name, const Placement& p) {
    auto& b = image(parent, name, p).addComponent<Button>();
    b.onPress.addListener([this, name] { journal.push_back(name + ".press"); });
    b.onRelease.addListener([this, name] { journal.push_back(name + ".release"); });
    b.onClick.addListener([this, name] { journal.push_back(name + ".click"); });
    return b;
  }
  PointerProbe& probe(GameObject& go) {
    auto& p = go.addComponent<PointerProbe>();
    p.journal = &journal;
    return p;
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(journal);
    return out;
  }

  World world;
  Ui& ui = world.systemOrAdd<Ui>();
  Input& input = ui.input();
  std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

}  // namespace motorua::test
