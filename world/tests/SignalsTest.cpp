// Turn signals, hazard lights and the brake light: the owner switches them, every copy blinks
// its own lamps at the blink period, and the brake lamp follows the brake button.

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/MobileButtonHandler.h"
#include "platform/render/RenderWorld.h"
#include "world/PiscaAlertaSetasSystem.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

// Presses signal and brake buttons on a bike, then reads its lamp meshes, synchronised flags and
// HUD icons, both on the owner and on another device's copy. The owner's presses set flags, the
// flags travel, and each copy turns them into blinking by its own clock, so the copies agree on
// the mode but not on the phase. Tests therefore check the owner after a fixed number of frames
// and wait for the copy with a loop or pumpUntil. lamps() and flags() reduce a bike to three
// values each for comparison.
struct Lamps {
  bool left, right, brake;
  bool operator==(const Lamps&) const = default;
};
// Google Test uses this to print a failed comparison by lamp name instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const Lamps& l) {
  return o << "left " << l.left << ", right " << l.right << ", brake " << l.brake;
}

class Signals : public CitySession {
 protected:
  Signals() : CitySession("FlatTest") {}

  // For tests that compare devices: owner lives on the host and copy on the client. Both stay null
  // in tests that start only a host.
  void ownerAndCopy() {
    startHostAndClient();
    owner = &spawnPinned(0, {0, 0.3f, 0});
    copy = &copyOn(*client, *owner);
    settle();
  }
  static PiscaAlertaSetasSystem& signals(GameObject& bike) {
    return *bike.getComponent<PiscaAlertaSetasSystem>();
  }
  /// Both lamp meshes agree on each side, so one look per side reads the bike.
  static Lamps lamps(GameObject& bike) {
    // The numbers are material slots: on the rear mesh 1 is the brake, 2 left and 3 right; on the
    // front mesh 0 is left and 1 right.
    bool l = lit(bike, "Traseira", 2), r = lit(bike, "Traseira", 3);
    EXPECT_EQ(lit(bike, "Dianteira", 0), l) << "front and rear left lamps together";
    EXPECT_EQ(lit(bike, "Dianteira", 1), r) << "front and rear right lamps together";
    return {l, r, lit(bike, "Traseira", 1)};
  }
  // The order is hazard, left, right, which the expected arrays in the tests rely on.
  static std::array<bool, 3> flags(GameObject& bike) {
    auto& s = signals(bike);
    return {s.piscaAlerta.value(), s.left.value(), s.right.value()};
  }
  static Color icon(GameObject& bike, const char* name) {
    return bike.transform()
        .find(std::string("SetasHud/") + name)
        ->gameObject()
        .getComponent<Image>()
        ->color;
  }
  /// What a lit HUD tint looks like on screen: each component saturates at 1.
  static Color shownAs(Color c) {
    // Lit tints can go far above 1 to glow, so they are compared after limiting: (255, 150, 0, 1)
    // becomes (1, 1, 0, 1), plain yellow.
    return {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), std::min(c.a, 1.0f)};
  }

  GameObject* owner = nullptr;
  GameObject* copy = nullptr;
};

// A press on the active mode turns it off, and a press on another replaces it. Hazard lights both
// sides through its own flag, so after L, R, H the left and right flags are false although both
// lamps blink.
TEST_F(Signals, PressesSwitchOneModeAtATimeAndEveryCopyBlinksIt) {
  struct Case {
    const char* presses;
    std::array<bool, 3> flags;  // hazard, left, right
    Lamps litPhase;
  };
  const Case cases[] = {
      {"L", {false, true, false}, {true, false, false}},
      {"LR", {false, false, true}, {false, true, false}},
      {"LRH", {true, false, false}, {true, true, false}},
      {"LL", {false, false, false}, {false, false, false}},
      {"H", {true, false, false}, {true, true, false}},
  };
  ownerAndCopy();
  auto& s = signals(*owner);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presses);
    // Start from all off, on both copies.
    for (auto* v : {&s.piscaAlerta, &s.left, &s.right}) (void)v->set(false);
    // Gives the cleared flags time to reach the client, so the copy cannot pass a row by still
    // showing the previous one.
    settle();
    // Each press after the previous mode has lit its lamps.
    for (const char* p = c.presses; *p; ++p) {
      // Half a second puts the earlier mode in its lit phase, so the next press also has to darken
      // lamps that are on.
      if (p != c.presses) pump(30);
      if (*p == 'L') s.ActivateSetaEsquerda();
      if (*p == 'R') s.ActivateSetaDireita();
      if (*p == 'H') s.ActivatePiscaAlerta();
    }
    EXPECT_EQ(flags(*owner), c.flags);
    // No frame has run since the last press, so the press itself must have put out the old mode's
    // lamps.
    EXPECT_EQ(lamps(*owner), (Lamps{false, false, false})) << "dark in the frame of the press";
    pump(18);  // 0.3 s: still the dark phase
    EXPECT_EQ(lamps(*owner), (Lamps{false, false, false}));
    // 18 + 12 frames are 30, or 0.5 s after the press, when the first dark phase is over.
    pump(12);  // 0.5 s: the first lit phase
    EXPECT_EQ(lamps(*owner), c.litPhase);
    EXPECT_EQ(flags(*copy), c.flags) << "the other copy has the flags";
    // The other copy blinks by its own clock: within a whole period it shows the lit phase.
    bool seen = c.litPhase == Lamps{false, false, false};
    // Waits up to 60 frames, one second, because the copy's phase is unknown here. A row that
    // expects all lamps dark starts as seen and skips the loop, since darkness also occurs between
    // blinks; its flags were checked above.
    for (int i = 0; i < 60 && !seen; ++i) {
      pump();
      seen = lamps(*copy) == c.litPhase;
    }
    EXPECT_TRUE(seen) << "the other copy lights the same lamps";
  }
}

TEST_F(Signals, APhaseLastsItsPeriodRoundedUpToAWholeFrame) {
  // Must be set before startHost(), which starts the device from this setup.
  session.setup.frameDelta = 0.15;
  startHost();
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  auto& s = signals(bike);
  s.ActivateSetaDireita();
  // One reading after each frame, so the first entry is 0.15 s after the press and the ninth 1.35
  // s after it.
  std::vector<bool> right;
  for (int i = 0; i < 9; ++i) {
    pump();
    right.push_back(lamps(bike).right);
  }
  // 0.15 s frames: lit once 0.45 s have passed, dark at 0.90 s, lit at 1.35 s: each phase
  // restarts from 0, so none is shortened by what the previous one ran over.
  EXPECT_EQ(right, (std::vector<bool>{false, false, true, true, true, false, false, false, true}));
}

TEST_F(Signals, HudArrowsShowYellowAndTheHazardIconRedWhileLit) {
  startHost();
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  auto& s = signals(bike);
  s.ActivatePiscaAlerta();
  // A press alone leaves the icon white, as the blink begins with its dark phase.
  EXPECT_EQ(icon(bike, "Alerta"), (Color{1, 1, 1, 1}));
  pump(30);
  EXPECT_EQ(shownAs(icon(bike, "Esquerda")), (Color{1, 1, 0, 1}));
  EXPECT_EQ(shownAs(icon(bike, "Direita")), (Color{1, 1, 0, 1}));
  EXPECT_EQ(icon(bike, "Alerta"), (Color{1, 0, 0, 1}));
  auto& rear = *bike.transform().find("Traseira")->gameObject().getComponent<MeshRenderer>();
  EXPECT_EQ(rear.material(2).emissionColor(), (Color{255, 150, 0, 1}));
  // The brake is not held here, yet its material already has the red emission colour: the colour
  // is set apart from lighting the lamp, so it does not by itself mean that the lamp is on.
  EXPECT_EQ(rear.material(1).emissionColor(), (Color{1, 0, 0, 1}));
  // The second press switches hazard off, and the icons must turn white without waiting for a
  // frame.
  s.ActivatePiscaAlerta();
  EXPECT_EQ(icon(bike, "Alerta"), (Color{1, 1, 1, 1})) << "white again at once";
  EXPECT_EQ(icon(bike, "Esquerda"), (Color{1, 1, 1, 1}));
}

// Being thrown off blocks the switches, not the blinking: the left signal chosen before the fall
// keeps its flag and still lights half a second later.
TEST_F(Signals, APressWhileThrownOffChangesNothingButSignalsOnKeepBlinking) {
  startHost();
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  auto& s = signals(bike);
  s.ActivateSetaEsquerda();
  bike.getComponent<CrashState>()->dislodged.set(true);
  s.ActivateSetaDireita();
  s.ActivatePiscaAlerta();
  EXPECT_EQ(flags(bike), (std::array<bool, 3>{false, true, false}));
  pump(30);
  EXPECT_TRUE(lamps(bike).left);
}

// The owner's lamp follows the button within two frames, while the copy has to wait for the flag
// to arrive, so its checks use pumpUntil both for lighting and for going dark.
TEST_F(Signals, TheBrakeLampLightsOnEveryCopyWhileTheBrakeIsHeld) {
  ownerAndCopy();
  auto& brake = *owner->transform()
                     .find("DrivingControls/Backward")
                     ->gameObject()
                     .getComponent<MobileButtonHandler>();
  brake.onPointerDown({});
  pump(2);
  EXPECT_TRUE(signals(*owner).luzDeFreio.value());
  EXPECT_TRUE(lamps(*owner).brake);
  ASSERT_TRUE(pumpUntil([&] { return lamps(*copy).brake; }));
  brake.onPointerUp({});
  pump(2);
  EXPECT_FALSE(lamps(*owner).brake);
  ASSERT_TRUE(pumpUntil([&] { return !lamps(*copy).brake; }));
}

// The component here names a rear mesh and icons but no brake lamp. Holding the brake must still
// set the flag, and the mesh must keep its shared materials, since changing one would first make a
// copy of its own.
TEST_F(Signals, WithoutABrakeLampTheFlagIsWrittenButNoMaterialTouched) {
  content.write("templates/NoBrakeLampMoto.json", R"({
    "template": "PlayerMoto",
    "components": [
      {"type": "PiscaAlertaSetasSystem", "TraseiraMesh": "Cauda", "SetaDireita": "Hud/D",
       "SetaEsquerda": "Hud/E", "PiscaAlerta": "Hud/A"}],
    "children": [
      {"name": "Cauda", "components": [{"type": "MeshRenderer", "mesh": "bike/Rear",
        "materials": ["bike/Frame", "bike/BrakeLamp", "bike/Indicator", "bike/Indicator"]}]},
      {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "D", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "E", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})");
  startHost();
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0}, "NoBrakeLampMoto");
  auto& brake = *bike.transform()
                     .find("DrivingControls/Backward")
                     ->gameObject()
                     .getComponent<MobileButtonHandler>();
  brake.onPointerDown({});
  pump(2);
  EXPECT_TRUE(bike.getComponent<PiscaAlertaSetasSystem>()->luzDeFreio.value());
  auto& tail = *bike.transform().find("Cauda")->gameObject().getComponent<MeshRenderer>();
  EXPECT_FALSE(tail.ownsMaterials()) << "no copy made, so nothing changed";
  brake.onPointerUp({});
}

// Both bikes' meshes name the same indicator material. Lighting a lamp must change a copy that
// belongs to one renderer; enabling emission on the shared material would light every mesh that
// uses it.
TEST_F(Signals, EachBikeLightsItsOwnLampsThoughTheyShareTheirMaterials) {
  ownerAndCopy();
  GameObject& other = spawnPinned(1, {5, 0.3f, 0});
  settle();
  signals(*owner).ActivateSetaEsquerda();
  pump(30);
  EXPECT_TRUE(lamps(*owner).left);
  EXPECT_FALSE(lamps(other).left);
  auto shared = host->world->systemOrAdd<RenderWorld>().material("bike/Indicator");
  // The lookup can fail, so it is asserted before value() is used.
  ASSERT_TRUE(shared.ok());
  EXPECT_FALSE(shared.value()->isKeywordEnabled(Material::kEmissionKeyword));
}

// The signal is read from its flag as the copy blinks, so a late copy shows it right away. The
// brake lamp reacts only to a change of its flag, and a copy that receives the flag already true
// has seen none.
TEST_F(Signals, ACopyMadeLaterShowsTheBrakeDarkUntilItChangesButBlinksASignalAtOnce) {
  ownerAndCopy();
  auto& s = signals(*owner);
  auto& brake = *owner->transform()
                     .find("DrivingControls/Backward")
                     ->gameObject()
                     .getComponent<MobileButtonHandler>();
  brake.onPointerDown({});
  s.ActivateSetaEsquerda();
  settle();
  GameDevice& late = session.addClient();
  GameObject& lateCopy = copyOn(late, *owner);
  bool blinked = false, brakeLit = false;
  // 40 frames are about 0.67 s, long enough for the first dark phase to end and a lit one to show.
  for (int i = 0; i < 40; ++i) {
    pump();
    blinked = blinked || lamps(lateCopy).left;
    brakeLit = brakeLit || lamps(lateCopy).brake;
  }
  EXPECT_TRUE(blinked);
  EXPECT_FALSE(brakeLit) << "the brake lamp waits for the flag's next change";
  brake.onPointerUp({});
  // Lets the release reach the late copy before the next press, so it sees the flag go off and
  // then on rather than stay as it was.
  settle();
  brake.onPointerDown({});
  EXPECT_TRUE(pumpUntil([&] { return lamps(lateCopy).brake; }));
  brake.onPointerUp({});
}

// The refusal happens on the copy's own device: its flags stay off there as well as on the owner,
// and the reason appears in the client's log, not the host's.
TEST_F(Signals, AnotherPlayersCopyCannotSwitchTheSignals) {
  ownerAndCopy();
  signals(*copy).ActivateSetaEsquerda();
  settle();
  EXPECT_EQ(flags(*copy), (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(flags(*owner), (std::array<bool, 3>{false, false, false}));
  bool said = false;
  for (auto& e : client->world->log().entries())
    said = said || e.text.find("only the bike's owner switches its signals") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace motorua::test
