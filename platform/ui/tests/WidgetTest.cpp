/*
 * Tests how the UI widgets answer touches, keys and calls from code, and which of these raise
 * their change events. Each test builds widgets under one shared canvas, adds listeners that
 * append to a vector, drives the widgets through `input`, `ui` or direct calls, runs a frame where
 * input has to be processed, and then compares both the widget's state and the recorded events.
 * The recorded sequences matter as much as the values: a repeated or clamped input that leaves the
 * value as it was must add no entry.
 */
#include <gtest/gtest.h>

#include "platform/ui/ColorPicker.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VerticalLayout.h"
#include "testkit/Ui.h"

namespace motorua::test {
namespace {

// GoogleTest builds a fresh fixture for each test, so no widget or recorded event carries over
// from one test to the next.
class Widgets : public UiFixture {
 protected:
  // The name is part of the contract: scripted calls find widgets by paths such as "HUD/Shadows",
  // made of this name and the one given to `make`.
  GameObject& hud = makeCanvas("HUD");
  template <class W>
  W& make(const std::string& name, const Placement& p = {}) {
    return element(hud, name, p).addComponent<W>();
  }
  // Shared by the slider and scroll view tests; the other tests record into local vectors of their
  // own event type.
  std::vector<float> floats;
};

// Halves round to the even neighbour, so 12.5 gives 12 while 13.5 gives 14. Whole numbers still
// obey the range: 40 ends at 36 and -0.6 at 0. With min equal to max, 7 has nowhere to go but 5.
TEST_F(Widgets, SliderKeepsItsValueInRangeAndRoundsWholeNumbers) {
  struct Case {
    float min, max;
    bool whole;
    float set, expected;
  } cases[] = {
      {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1},   {0, 1, false, -3, 0},
      {-80, 0, false, -20, -20},   {-80, 0, false, 10, 0},   {0, 36, true, 12.4f, 12},
      {0, 36, true, 12.5f, 12},    {0, 36, true, 13.5f, 14}, {0, 36, true, 40, 36},
      {0, 36, true, -0.6f, 0},     {5, 5, false, 7, 5},
  };
  for (const Case& c : cases) {
    Slider& s = make<Slider>("S");
    s.minValue = c.min;
    s.maxValue = c.max;
    s.wholeNumbers = c.whole;
    // Starts each case at its minimum, the value the event count below is measured against.
    s.setValueWithoutNotify(c.min);
    s.onValueChanged.addListener([&](float v) { floats.push_back(v); });
    // Drops what earlier cases recorded, since they all share the one vector.
    floats.clear();
    s.setValue(c.set);
    EXPECT_EQ(s.value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
    // Setting 0.25 from 0 is a change and counts one event; setting -3 is clamped back to the
    // starting 0 and counts none.
    EXPECT_EQ(floats.size(), c.expected != c.min ? 1u : 0u) << "fires only on a change";
    s.setValue(c.set);
    EXPECT_LE(floats.size(), 1u) << "the same value again fires nothing";
    world.destroy(s.gameObject());
    world.frame();
  }
}

TEST_F(Widgets, SliderFollowsThePointerAcrossItsRect) {
  // 400 wide, centred: x 440 ... 840.
  Slider& s = make<Slider>("Fuel", {.size = {400, 40}});
  s.maxValue = 36;
  s.wholeNumbers = true;
  s.onValueChanged.addListener([&](float v) { floats.push_back(v); });
  input.touchBegin(0, {540, 360});
  world.frame();
  // (540 - 440) / 400 is a quarter of the width, and a quarter of 36 is 9.
  EXPECT_EQ(s.value(), 9);
  input.touchMove(0, {2000, 360});  // past the end: clamped
  world.frame();
  EXPECT_EQ(s.value(), 36);
  EXPECT_FLOAT_EQ(s.normalizedValue(), 1);
  EXPECT_EQ(floats, (std::vector<float>{9, 36}));
  input.touchEnd(0, {2000, 360});
  s.interactable = false;  // a display-only gauge
  // The left edge stands for 0, so a slider that still reacted would drop from 36.
  input.touchBegin(1, {440, 360});
  world.frame();
  EXPECT_EQ(s.value(), 36);
}

TEST_F(Widgets, ToggleFlipsOnClickOnly) {
  Toggle& t = make<Toggle>("Shadows");
  std::vector<bool> seen;
  t.onValueChanged.addListener([&](bool on) { seen.push_back(on); });
  ASSERT_TRUE(ui.click("HUD/Shadows").ok());
  world.frame();
  EXPECT_FALSE(t.isOn());
  // Turns it back on silently, which makes the `setIsOn(true)` after it no change; neither call
  // may add to `seen`.
  t.setIsOnWithoutNotify(true);
  t.setIsOn(true);
  ASSERT_TRUE(ui.press("HUD/Shadows").ok());
  world.frame();
  EXPECT_TRUE(t.isOn()) << "a press alone does not flip it";
  ASSERT_TRUE(ui.release("HUD/Shadows").ok());
  world.frame();
  // One entry for the first click and one for the release that completes the press; both turn the
  // toggle off.
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

TEST_F(Widgets, DropdownRaisesOnlyOnAUsersChoice) {
  Dropdown& d = make<Dropdown>("Slots");
  std::vector<int> seen;
  d.onValueChanged.addListener([&](int i) { seen.push_back(i); });
  EXPECT_EQ(d.selectedText(), "") << "empty list";
  d.addOptions({"Tanque", "Banco", "Farol"});
  // Unlike the slider's `setValue`, this one raises no event.
  d.setValue(2);
  EXPECT_EQ(d.selectedText(), "Farol");
  d.clearOptions();
  // Clearing takes the selection from 2 back to 0, so the later choice of 1 counts as a change.
  EXPECT_EQ(d.value(), 0);
  d.addOptions({"Tanque", "Banco"});
  EXPECT_TRUE(seen.empty()) << "code changes raise nothing";

  ASSERT_TRUE(ui.click("HUD/Slots").ok());
  world.frame();
  EXPECT_TRUE(d.expanded());
  ASSERT_TRUE(ui.choose("HUD/Slots", 1).ok());
  ASSERT_TRUE(ui.choose("HUD/Slots", 1).ok());  // the same option again: no event
  ASSERT_TRUE(ui.choose("HUD/Slots", 9).ok());  // out of range: the last one, unchanged
  world.frame();
  EXPECT_FALSE(d.expanded());
  EXPECT_EQ(seen, (std::vector<int>{1}));
  EXPECT_FALSE(ui.choose("HUD", 0).ok()) << "not a dropdown";
}

TEST_F(Widgets, InputFieldTypingLimitsFocusAndEndEdit) {
  InputField& f = make<InputField>("Name", {.size = {300, 50}});
  f.characterLimit = 5;
  std::vector<std::string> changed, ended;
  f.onValueChanged.addListener([&](std::string s) { changed.push_back(s); });
  f.onEndEdit.addListener([&](std::string s) { ended.push_back(s); });

  ui.textInput("ignored");  // nothing has focus yet
  world.frame();
  EXPECT_EQ(f.text(), "");

  input.touchBegin(0, {640, 360});
  input.touchEnd(0, {640, 360});
  world.frame();
  ASSERT_TRUE(f.focused());
  ui.textInput("Rádio Ligada");  // the limit counts characters, not bytes
  world.frame();
  EXPECT_EQ(f.text(), "Rádio");
  input.keyDown(Key::Backspace);
  world.frame();
  // Each deletion needs its own release and press. The last Backspace below stays down through the
  // Enter and typing frames and deletes nothing more.
  input.keyUp(Key::Backspace);
  input.keyDown(Key::Backspace);
  world.frame();
  EXPECT_EQ(f.text(), "Rád");
  input.keyUp(Key::Backspace);
  input.keyDown(Key::Backspace);
  world.frame();
  EXPECT_EQ(f.text(), "Rá");
  input.keyUp(Key::Backspace);
  input.keyDown(Key::Backspace);
  world.frame();
  EXPECT_EQ(f.text(), "R") << "a two-byte character goes whole";
  input.keyDown(Key::Enter);
  world.frame();
  EXPECT_FALSE(f.focused());
  EXPECT_EQ(changed, (std::vector<std::string>{"Rádio", "Rádi", "Rád", "Rá", "R"}));
  // Enter reports the final text once, while `changed` holds one entry for the typing and one for
  // each deletion.
  EXPECT_EQ(ended, (std::vector<std::string>{"R"}));

  // Scripted typing focuses it; a press elsewhere ends the edit.
  ASSERT_TRUE(ui.type("HUD/Name", "x").ok());
  world.frame();
  EXPECT_TRUE(f.focused());
  // The field spans x 490 to 790 and y 335 to 385 around the centre, so this press lands outside
  // it. The scripted "x" was added to the "R" that was kept, hence "Rx".
  input.touchBegin(1, {10, 10});
  world.frame();
  EXPECT_FALSE(f.focused());
  EXPECT_EQ(ended.back(), "Rx");
}

// No frame runs in this test: the labels must be up to date as soon as each call returns.
TEST_F(Widgets, LabelsShowTheFieldsTextWithItsZeroWidthSpaceAndTheChosenOption) {
  InputField& f = make<InputField>("Nome", {.size = {300, 50}});
  Text& typed = make<Text>("NomeTexto");
  f.textComponent = &typed;
  Dropdown& d = make<Dropdown>("Jogadores");
  Text& caption = make<Text>("JogadoresTexto");
  d.captionText = &caption;
  d.addOptions({"2", "3", "4"});
  EXPECT_EQ(caption.text, "2");
  d.setValue(2);
  EXPECT_EQ(caption.text, "4") << "set by code";
  d.choose(1);
  EXPECT_EQ(caption.text, "3") << "chosen";
  // Index 9 falls back to the last index, 2, whose text is "4".
  d.setValue(9);
  EXPECT_EQ(caption.text, "4") << "kept in range";

  f.setText("Sala");
  EXPECT_EQ(typed.text, "Sala\xE2\x80\x8B");
  f.setTextWithoutNotify("");
  EXPECT_EQ(typed.text, "\xE2\x80\x8B") << "an empty field still shows its space";
}

// Offsets go down from the top, so they are negative. The hidden row takes neither height nor
// spacing: the third starts at -(24 + 5) = -29 and the fourth at -(29 + 30 + 5) = -64.
TEST_F(Widgets, AVerticalLayoutStacksItsShownChildrenAndGrowsWithThem) {
  GameObject& list = element(hud, "Lista", {.size = {300, 0}});
  auto& layout = list.addComponent<VerticalLayout>();
  layout.spacing = 5;
  struct Row {
    float height;
    bool shown;
    float top;  // expected offset from the list's top
  } rows[] = {{24, true, 0}, {40, false, 0}, {30, true, -29}, {10, true, -64}};
  std::vector<RectTransform*> made;
  for (const Row& r : rows) {
    GameObject& row = element(list, "Linha", {.size = {300, r.height}});
    row.setActive(r.shown);
    made.push_back(row.getComponent<RectTransform>());
  }
  world.frame();
  for (size_t i = 0; i < made.size(); ++i) {
    if (!rows[i].shown) continue;
    EXPECT_FLOAT_EQ(made[i]->anchoredPosition.y, rows[i].top) << i;
    // The rows were made without a pivot or anchor, so these values show that the layout pins them
    // to the top edge itself.
    EXPECT_FLOAT_EQ(made[i]->pivot.y, 1) << i;
    EXPECT_FLOAT_EQ(made[i]->anchorMin.y, 1) << i;
  }
  // Two gaps for three shown rows, 74 in all; the list was made with height 0.
  EXPECT_FLOAT_EQ(list.getComponent<RectTransform>()->sizeDelta.y, 24 + 5 + 30 + 5 + 10);
  world.destroy(made[0]->gameObject());
  world.frame();
  world.frame();
  EXPECT_FLOAT_EQ(made[2]->anchoredPosition.y, 0) << "the rest moves up when a row goes";
}

TEST_F(Widgets, ScrollViewPositionFollowsDragsWithinItsRange) {
  // A 400-high view over 1000-high content: 600 reference pixels of travel.
  GameObject& view = element(hud, "List", {.size = {300, 400}});
  // Anchored and pivoted at its top edge, so its `anchoredPosition.y` is the distance scrolled: 0
  // at the top, 600 at the end.
  GameObject& content =
      element(view, "Content",
              {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .size = {0, 1000}, .pivot = {0.5f, 1}});
  auto& sv = view.addComponent<ScrollView>();
  sv.content = content.getComponent<RectTransform>();
  sv.onValueChanged.addListener([&](float v) { floats.push_back(v); });
  world.frame();
  EXPECT_EQ(sv.verticalNormalizedPosition(), 1) << "starts at the top";

  input.touchBegin(0, {640, 300});
  input.touchMove(0, {640, 450});  // finger up 150: a quarter of the way down the list
  world.frame();
  // 1 is the top and 0 the end: 1 - 150 / 600 = 0.75.
  EXPECT_FLOAT_EQ(sv.verticalNormalizedPosition(), 0.75f);
  EXPECT_FLOAT_EQ(content.getComponent<RectTransform>()->anchoredPosition.y, 150);
  input.touchMove(0, {640, 2000});
  world.frame();
  EXPECT_EQ(sv.verticalNormalizedPosition(), 0);
  input.touchMove(0, {640, 2100});  // already at the end: no event
  world.frame();
  EXPECT_EQ(floats, (std::vector<float>{0.75f, 0}));
  // Positions set by code are clamped too. This comes after the event check, so whether it raises
  // one is left open.
  sv.setVerticalNormalizedPosition(3);
  EXPECT_EQ(sv.verticalNormalizedPosition(), 1);
}

TEST_F(Widgets, ColorPickerRaisesOnUserChangesOnly) {
  ColorPicker& p = make<ColorPicker>("Picker");
  std::vector<Color> seen;
  p.onColorChanged.addListener([&](Color c) { seen.push_back(c); });
  // Set by code, so red must not show up in `seen`; the second pick of the same green must not
  // either.
  p.setColor({1, 0, 0, 1});
  ASSERT_TRUE(ui.pickColor("HUD/Picker", {0, 1, 0, 1}).ok());
  ASSERT_TRUE(ui.pickColor("HUD/Picker", {0, 1, 0, 1}).ok());
  world.frame();
  EXPECT_EQ(p.color(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(seen, (std::vector<Color>{{0, 1, 0, 1}}));
}

}  // namespace
}  // namespace motorua::test
