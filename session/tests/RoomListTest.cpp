// The room list and the host form: the room-name rule, the rows' version checks and fill
// pictures, the outdated notice and the page loads' guard.

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "session/MultiplayerManager.h"
#include "session/ServerPanelManager.h"

namespace motorua {
namespace {

// Each name the host-form tests type ends with this character, and the stored LobbyName is
// expected to keep it.
const std::string kZeroWidthSpace = "\u200B";

class RoomList : public ::testing::Test {
 protected:
  World w;
  MultiplayerManager* panel = nullptr;
  GameObject* warning = nullptr;
  GameObject* notice = nullptr;
  Text* name = nullptr;
  Text* amount = nullptr;

  // Both message objects start hidden, so a test that finds one active knows the panel showed it.
  // The amount text "5" is what the host form must turn into a LobbyMaxPlayers of 5.
  void SetUp() override {
    GameObject& root = w.createObject("Online");
    panel = &root.addComponent<MultiplayerManager>();
    panel->ContentParent = &w.createObject("Content", &root);
    name = &w.createObject("ServerName", &root).addComponent<Text>();
    amount = &w.createObject("PlayerAmount", &root).addComponent<Text>();
    amount->text = "5";
    warning = &w.createObject("Warning", &root);
    warning->setActive(false);
    notice = &w.createObject("Desatualizado", &root);
    notice->setActive(false);
    panel->ServerName = name;
    panel->PlayerAmount = amount;
    panel->warning = warning;
    panel->DesatualizadoMessage = notice;
  }

  /// A row for `room` as the panel makes it, started.
  ServerPanelManager& row(const Room& room) {
    GameObject& r = w.createObject("Row");
    Image& tint = r.addComponent<Image>();
    tint.color = Color::white();
    auto& p = r.addComponent<ServerPanelManager>();
    p.ServerName = &w.createObject("Name", &r);
    w.createObject("Label", p.ServerName.get()).addComponent<Text>();
    p.PlayerCount = &w.createObject("Count", &r);
    p.PlayerCount->addComponent<Text>();
    p.Version = &w.createObject("Version", &r).addComponent<Text>();
    p.Indicator = &w.createObject("Indicator", &r).addComponent<Image>();
    // A marker that no band uses: a row still holding it after its start had no matching band.
    p.Indicator->sprite = "template";
    p.Indicators = {{0, 0.5f, "half"}, {0.5f, 1, "full"}};
    p.lobby = room;
    // The row's fields are filled in before this frame, because the frame is what starts the row
    // and makes it read them. The panel runs in the same frame.
    w.frame();
    return p;
  }
  // With no version the VERSION entry is left out entirely, which is a different case from an
  // entry holding an unknown text.
  static Room room(std::optional<std::string> version, int players = 3, int max = 5) {
    Room r;
    r.id = "r1";
    r.name = "Sala";
    r.playerCount = players;
    r.maxPlayers = max;
    if (version) r.data["VERSION"] = {*version, DataVisibility::Public};
    return r;
  }
};

// The range from '0' (0x30) to 'z' (0x7A) takes in '_' (0x5F) but not the space or '!' (0x21).
// Eleven letters pass and twelve fail. The expected results outside ASCII agree with a test on
// each character's low byte: U+0141 ends in 0x41, which is 'A', while U+00E3 lies above 'z'.
// U+010B ends in 0x0B, just as the closing U+200B does, so the text after it, space included, does
// not count against the name.
TEST_F(RoomList, TheHostFormTakesOneToElevenCharactersFromZeroToSmallZ) {
  struct Case {
    std::string typed;
    bool accepted;
  } cases[] = {
      {"a", true},      {"", false},      {"abcdefghijk", true}, {"abcdefghijkl", false},
      {"a b", false},   {"\u0141", true}, {"\u00E3", false},     {"a\u010B b", true},
      {"Sala_1", true}, {"sala!", false},
  };
  for (const Case& c : cases) {
    // The marker value lets a refused name be told from a stored one: after a refusal "none" must
    // still be there.
    w.prefs().setString("LobbyName", "none");
    warning->setActive(false);
    name->text = c.typed + kZeroWidthSpace;
    panel->Host();
    EXPECT_EQ(warning->activeSelf(), !c.accepted) << c.typed;
    EXPECT_EQ(w.prefs().getString("LobbyName", ""), c.accepted ? c.typed + kZeroWidthSpace : "none")
        << c.typed;
    if (c.accepted) {
      EXPECT_EQ(w.prefs().getInt("Mode", -1), 0);
      EXPECT_EQ(w.prefs().getInt("LobbyMaxPlayers", 0), 5);
    }
  }
}

// The name is a valid one, so the refusal can only come from the count. Nothing has written the
// keys before, so reading back the defaults shows that Host() stored neither of them.
TEST_F(RoomList, AnUnreadablePlayerCountStoresNothing) {
  name->text = "Sala" + kZeroWidthSpace;
  amount->text = "cinco";
  panel->Host();
  EXPECT_EQ(w.prefs().getString("LobbyName", "none"), "none");
  EXPECT_EQ(w.prefs().getInt("Mode", -1), -1);
}

TEST_F(RoomList, RowsShowTheirRoomAndJoinOnlyTheApplicationsVersion) {
  // The table below is built around this version: 1.1 and 1.0.1 count as newer and raise the
  // notice, 0.9 is older and only turns red, and DEV and 1.x are red without a notice. A room with
  // no version stays untinted, yet cannot be joined.
  ASSERT_EQ(std::string(w.app().version()), "1.0");
  struct Case {
    std::optional<std::string> version;
    bool red, outdated, joins;
  } cases[] = {
      {"1.1", true, true, false},  {"0.9", true, false, false}, {"1.0.1", true, true, false},
      {"DEV", true, false, false}, {"1.x", true, false, false}, {std::nullopt, false, false, false},
      {"1.0", false, false, true},  // last: its join loads the game scene
  };
  for (const Case& c : cases) {
    w.prefs().setInt("message", 0);
    // No mode is -1, so finding it unchanged after Join() means that the join was refused.
    w.prefs().setInt("Mode", -1);
    ServerPanelManager& r = row(room(c.version));
    std::string label = c.version.value_or("none");
    EXPECT_EQ(r.ServerName->getComponentInChildren<Text>()->text, "Sala");
    EXPECT_EQ(r.PlayerCount->getComponent<Text>()->text, "3/5");
    EXPECT_EQ(r.Version->text, c.version ? "v" + *c.version : "") << label;
    Color tint = r.gameObject().getComponent<Image>()->color;
    // The row's image starts white, so green and blue both at zero can only come from the row's
    // own tinting.
    EXPECT_EQ(tint.g == 0 && tint.b == 0, c.red) << label;
    // The row flags it and the panel shows the notice in the same frame.
    EXPECT_EQ(notice->activeSelf(), c.outdated) << label;
    EXPECT_EQ(w.prefs().getInt("message", 0), 0) << label;
    // Hidden again so that the next case does not see this one's notice.
    notice->setActive(false);
    r.Join();
    EXPECT_EQ(w.prefs().getInt("Mode", -1), c.joins ? 1 : -1) << label;
    if (c.joins) {
      EXPECT_EQ(w.prefs().getString("ID", ""), "r1");
    }
  }
}

// The bands are matched against players divided by places: 3/5 is 0.6 and falls in the upper band,
// 1/5 is 0.2 and falls in the lower one, and 5/5 reaches the upper end, which is included. A room
// of 0/0 fits no band and keeps the picture it had.
TEST_F(RoomList, TheFillPictureIsTheLastBandThatMatches) {
  struct Case {
    int players, max;
    const char* sprite;
  } cases[] = {{3, 5, "full"}, {1, 5, "half"}, {0, 5, "half"}, {5, 5, "full"}, {0, 0, "template"}};
  for (const Case& c : cases)
    EXPECT_EQ(row(room("1.0", c.players, c.max)).Indicator->sprite, c.sprite)
        << c.players << "/" << c.max;
}

TEST_F(RoomList, TheOutdatedNoticeShowsOnceFlagged) {
  w.frame();
  EXPECT_FALSE(notice->activeSelf());
  // The flag travels through the preferences. The panel must set it back to 0 when it shows the
  // notice, or the notice would come up again after being closed.
  w.prefs().setInt("message", 1);
  w.frame();
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_EQ(w.prefs().getInt("message", -1), 0);
}

TEST_F(RoomList, APageLoadStartsOnlyAtTheEndOfAListedPageAndOneAtATime) {
  // Counts the log entries that begin with "0.", the form a position passed to Continue() takes
  // when printed. The test therefore depends on a started load logging its position first.
  auto loadsStarted = [&] {
    int n = 0;
    for (auto& e : w.log().entries()) n += e.text.rfind("0.", 0) == 0;
    return n;
  };
  panel->Continue(0.05f);
  EXPECT_FALSE(panel->refreshing) << "nothing listed yet";
  // An engaged but empty list is a separate case from the unset one above: a page was listed and
  // had no rooms.
  panel->lobbies = std::vector<Room>{};
  panel->Continue(0.05f);
  EXPECT_FALSE(panel->refreshing) << "an empty page";
  panel->lobbies = std::vector<Room>{room("1.0")};
  // The two calls bracket the limit: 0.11 is still too far from the end, while 0.1 itself already
  // starts a load.
  panel->Continue(0.11f);
  EXPECT_FALSE(panel->refreshing);
  panel->Continue(0.1f);
  EXPECT_TRUE(panel->refreshing);
  // This position would start a load by itself, so only the load already running holds it back.
  panel->Continue(0.05f);
  EXPECT_EQ(loadsStarted(), 1) << "one load at a time";
}

}  // namespace
}  // namespace motorua
