// Chat lines, player names and name plates between devices: every player sees every line in
// order as "name: text", an unchanged line is not sent again, and a text can never pass for
// another player's line; plates float over other players' bikes only.

#include <gtest/gtest.h>

#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "session/Console.h"
#include "session/NameSelect.h"
#include "session/ShowNames.h"
#include "session/tests/SessionContent.h"

namespace motorua {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

/// The chat panel as the game scene lays it out: scroll area (lines under its child 0), send
/// button, input; the scene's name plates and a chase camera.
void addChatScene(World& w) {
  GameObject& panel = w.createObject("Chat");
  Console& console = panel.addComponent<Console>();
  console.TextBoxPrefab = TemplateRef{"ChatLine"};
  console.maxLines = 8;
  GameObject& scroll = w.createObject("Scroll", &panel);
  w.createObject("Content", &scroll);
  w.createObject("Send", &panel);
  w.createObject("Input", &panel).addComponent<InputField>();
  w.createObject("Names").addComponent<ShowNames>();
  // ShowNames turns the plates only when it finds a chase camera, so the plate test depends on
  // this one.
  if (GameObject* cam = w.findWithTag("MainCamera")) cam->addComponent<test::TestChaseCamera>();
}

// Runs real devices on content written to a directory of its own. The helpers settle the session
// before they return, so a test can compare what each device shows right after a send().
class Chat : public test::BikeSession {
 protected:
  test::ContentDir dir;
  Chat() {
    test::writeSessionContent(dir);
    dir.write("templates/ChatLine.json",
              R"({"name": "ChatLine", "components": [{"type": "Text"}]})");
  }
  // Members of this class are destroyed before those of its base, so `dir` would go before the
  // session's devices, whose content root it is. Clearing the devices here keeps the order right.
  ~Chat() override { session.devices.clear(); }

  test::DeviceSetup setupNamed(std::string name) {
    test::DeviceSetup s = test::gameSetup("TestTrack", false);
    s.contentRoot = dir.path();
    // The name is captured by value because the hook runs after this function has returned.
    s.prepare = [name](World& w) {
      w.prefs().setString("playername", name);
      addChatScene(w);
    };
    return s;
  }
  /// Players named `names`, the first hosting, each with a bike spaced along x.
  void start(std::vector<std::string> names) {
    // The order of the names fixes the client ids: the host is 0 and the others follow as they
    // join. The plate test uses owner ids as indexes into its names.
    host = &session.startHost(setupNamed(names[0]));
    for (std::size_t i = 1; i < names.size(); ++i) session.addClient(setupNamed(names[i]));
    for (std::size_t i = 0; i < names.size(); ++i) spawnFor(i, {float(i) * 5, 0.3f, 0});
    // Waits until each device shows every player's bike, not just its own: for two names, two
    // bikes on both devices.
    ASSERT_TRUE(pumpUntil([&] {
      for (auto& d : session.devices)
        if (d->bikes().size() != names.size()) return false;
      return true;
    }));
    settle();
  }
  static Console& consoleOf(test::GameDevice& d) { return *d.world->findObjectOfType<Console>(); }
  static InputField& inputOf(test::GameDevice& d) {
    // The index follows the order in which addChatScene() creates the children: 0 scroll area, 1
    // send button, 2 input.
    return *consoleOf(d).gameObject().child(2).getComponent<InputField>();
  }
  static std::vector<std::string> lines(test::GameDevice& d) {
    std::vector<std::string> out;
    GameObject& content = consoleOf(d).gameObject().child(0).child(0);
    for (int i = 0; i < content.childCount(); ++i)
      if (!content.child(i).isDestroyed())
        out.push_back(content.child(i).getComponent<Text>()->text);
    return out;
  }
  void send(test::GameDevice& d, const std::string& text) {
    inputOf(d).setText(text);
    consoleOf(d).MessageSend();
    // The input is emptied even when the text is shown nowhere. Without a local bike it keeps its
    // text, so that test calls MessageSend() itself.
    EXPECT_EQ(inputOf(d).text(), "");
    settle();
  }
};

TEST_F(Chat, LinesReachEveryPlayerInOrderAndNothingElse) {
  start({"Ana", "Bia"});
  test::GameDevice& bia = session.client(1);
  std::string longText(600, 'a');
  // The letter takes bytes 508 and 509, counted from 0, so a cut after 509 bytes would split it.
  // The expected line therefore stops at 508 letters.
  longText.replace(508, 2, "é");  // a two-byte letter across the 509-byte edge
  struct Step {
    bool fromHost;
    std::string text;
    std::vector<std::string> shown;  // the lines it adds on every device
  } steps[] = {
      {false, "", {}},  // an empty first text changes nothing
      {false, "ok", {"Bia: ok"}},
      {false, "ok", {}},  // unchanged: not sent again
      {true, "A", {}},    // under 2 bytes: shown nowhere
      {true, "é", {"Ana: é"}},
      {true, "B", {}},
      {true, "é", {"Ana: é"}},  // differs from the bike's text "B": shown again
      {false, "x\nAna: eu pago", {"Bia: x Ana: eu pago"}},
      {false, longText, {"Bia: " + std::string(508, 'a')}},
  };
  std::vector<std::string> expected;
  for (const Step& s : steps) {
    send(s.fromHost ? *host : bia, s.text);
    // The list grows over the steps and is compared whole on both devices, so a line that is
    // missing, doubled or out of order fails at the step that caused it.
    expected.insert(expected.end(), s.shown.begin(), s.shown.end());
    for (test::GameDevice* d : {host, &bia}) EXPECT_EQ(lines(*d), expected) << s.text;
  }
}

TEST_F(Chat, AnUnchangedLineAfterAnotherIsShownAgainAndTheListKeepsItsNewestLines) {
  start({"Ana", "Bia"});
  // The second "oi" follows "tudo", so it differs from the text just before it and counts as a new
  // line.
  for (const char* t : {"oi", "tudo", "oi"}) send(*host, t);
  std::vector<std::string> abc = {"Ana: oi", "Ana: tudo", "Ana: oi"};
  EXPECT_EQ(lines(session.client(1)), abc);
  for (int i = 0; i < 10; ++i) send(session.client(1), "n" + std::to_string(i));
  std::vector<std::string> shown = lines(*host);
  // Thirteen lines were sent, 3 by Ana and 10 by Bia. A limit of 8 drops the oldest five, Ana's
  // three and then n0 and n1, so n2 comes first.
  ASSERT_EQ(shown.size(), 8u) << "the panel keeps its newest lines";
  EXPECT_EQ(shown.front(), "Bia: n2");
  EXPECT_EQ(shown.back(), "Bia: n9");
}

TEST_F(Chat, WithoutALocalBikeNothingIsSentAndTheInputKeepsItsText) {
  // The host is started without spawnFor(), so it has no bike to speak through.
  host = &session.startHost(setupNamed("Ana"));
  inputOf(*host).setText("oi");
  host->world->guarded("send", nullptr, [&] { consoleOf(*host).MessageSend(); });
  EXPECT_EQ(inputOf(*host).text(), "oi");
  // Shows that MessageSend() did run, so the kept text is not just the result of a call that never
  // happened.
  EXPECT_TRUE(host->world->log().contains("Sending Message...", LogLevel::Info));
}

TEST_F(Chat, PlatesFloatOverEveryOtherPlayersBikeTurnedAwayFromTheCamera) {
  start({"Ana", "Bia", "Caio"});
  // Gives ShowNames a few frames to place the plates before they are measured.
  pump(3);
  const char* names[] = {"Ana", "Bia", "Caio"};
  for (std::size_t d = 0; d < session.devices.size(); ++d) {
    test::GameDevice& device = *session.devices[d];
    Vec3 cam = device.world->findObjectOfType<test::TestChaseCamera>()->transform().position();
    int plates = 0;
    for (MotoController* m : device.bikes()) {
      if (m->isOwner()) {
        EXPECT_FALSE(m->NamePlate) << "no plate over one's own bike";
        continue;
      }
      ASSERT_TRUE(m->NamePlate);
      ++plates;
      Transform& plate = m->NamePlate->child(0).transform();
      EXPECT_TRUE(
          test::near(plate.position(), m->transform().position() + Vec3{0, 2.5f, 0}, 1e-3f));
      // The plate looks along the line from the camera to itself, so its forward direction must
      // match this one.
      Vec3 away = (plate.position() - cam).normalized();
      EXPECT_TRUE(test::near(plate.forward(), away, 1e-3f));
      Text* label = m->NamePlate->child(0).child(0).getComponent<Text>();
      EXPECT_EQ(label->text, names[m->ownerClientId()]);
      // Index `d` is also the id of the device's own player, whose name must not appear on another
      // bike.
      EXPECT_NE(label->text, names[d]);
    }
    // Three bikes less the device's own. Without the count, a device that had no other bikes would
    // pass unchecked.
    EXPECT_EQ(plates, 2) << d;
  }
}

TEST(NameForm, StoresNamesOfTwoToThirtyTwoUnitsAsTyped) {
  // The emoji cases tell units from bytes and characters: 16 of them are 64 bytes but 32 units and
  // are stored, while 17 make 34 units and are refused.
  struct Case {
    std::string typed;
    bool stored;
  } cases[] = {
      {"a", false},
      {"ab", true},
      {"  ", true},
      {repeat("n", 32), true},
      {repeat("n", 33), false},
      {repeat("é", 16), true},
      {repeat("😀", 16), true},  // two units each
      {repeat("😀", 17), false},
  };
  for (const Case& c : cases) {
    // A fresh World for each case, so a name stored by one cannot show up in the next.
    World w;
    GameObject& form = w.createObject("Form");
    GameObject& warning = w.createObject("Warning");
    auto& input = w.createObject("Input", &form).addComponent<InputField>();
    auto& select = form.addComponent<NameSelect>();
    select.name = &input;
    select.warning = &warning;
    // The first frame starts the form, which fills the input; the typed text goes in after that.
    w.frame();
    EXPECT_EQ(input.text(), "Guest") << "the stored name, or Guest";
    input.setText(c.typed);
    select.SaveName();
    // A refused name leaves the key unset, so the lookup falls back to Guest.
    EXPECT_EQ(w.prefs().getString("playername", "Guest"), c.stored ? c.typed : "Guest") << c.typed;
    EXPECT_EQ(warning.activeSelf(), !c.stored) << c.typed;
  }
}

}  // namespace
}  // namespace motorua
